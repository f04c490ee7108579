#pragma once
// Remembers the values a set of process-wide variables hold at start-up and
// puts them all back on request, so each start value is written only once, in
// the variable's own declaration.
//
//   inline int g_Zoom = 1;
//   inline StartupValues s_shellStart(g_Zoom /*, ... */);   // after the declarations
//   s_shellStart.restore();                                   // g_Zoom is 1 again

#include <tuple>

template <typename... T>
class StartupValues {
public:
    explicit StartupValues(T&... vars) : m_vars(vars...), m_values(vars...) {}

    void restore() { m_vars = m_values; }

private:
    std::tuple<T&...> m_vars;
    std::tuple<T...> m_values;
};
