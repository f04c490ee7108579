#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// A leave held for a scope: while a grant of a kind lives, its store's asking
// entry lets what the grant names go unasked (the operation holding it asked
// that question already, or replaces what it made itself). Each kind is a
// class of its own that derives from ScopedGrant<Itself, Key>, so the grants
// of two kinds never mix; grants nest and may end in any order.
//
//   class VoisReplaceGranted : public ScopedGrant<VoisReplaceGranted, const VoiList*> {
//   public:
//       explicit VoisReplaceGranted(const VoiList& list) : ScopedGrant(&list) {}
//   };
//   if (VoisReplaceGranted::holds(&list)) return granted;   // in the asking entry

#include <algorithm>
#include <vector>

template <typename Kind, typename Key>
class ScopedGrant
{
public:
    explicit ScopedGrant(Key key) : m_key(key) { live().push_back(m_key); }
    ~ScopedGrant()
    {
        std::vector<Key>& all = live();
        const auto it = std::find(all.rbegin(), all.rend(), m_key);
        if (it != all.rend())
            all.erase(std::next(it).base());
    }
    ScopedGrant(const ScopedGrant&) = delete;
    ScopedGrant& operator=(const ScopedGrant&) = delete;

    // Whether a grant of this kind for `key` lives now.
    static bool holds(const Key& key)
    {
        const std::vector<Key>& all = live();
        return std::find(all.begin(), all.end(), key) != all.end();
    }

private:
    static std::vector<Key>& live()
    {
        static std::vector<Key> grants;
        return grants;
    }
    Key m_key;
};
