#include "roi/voi_analysis_design.h"

#include <utility>

namespace {

// The result data that stay with the document while the rest is copied.
struct ResultMaps {
    MapValues glmBetaMaps;
    FdrTable fdrPValues;

    explicit ResultMaps(GLMState& g) : glmBetaMaps(std::move(g.glmBetaMaps)), fdrPValues(std::move(g.fdrPValues))
    {
        g.glmBetaMaps.clear();
        g.fdrPValues.clear();
    }
    void putBack(GLMState& g)
    {
        g.glmBetaMaps = std::move(glmBetaMaps);
        g.fdrPValues = std::move(fdrPValues);
    }
};

}  // namespace

void saveDocDesign(GLMState& doc, DocDesignSnapshot& out)
{
    ResultMaps maps(doc);
    try {
        out.state.emplace(doc);
    } catch (...) {
        maps.putBack(doc);
        throw;
    }
    maps.putBack(doc);
}

bool restoreDocDesign(GLMState& doc, DocDesignSnapshot& saved)
{
    if (!saved.state)
        return false;
    ResultMaps maps(doc);
    doc = std::move(*saved.state);
    maps.putBack(doc);
    saved.state.reset();
    return true;
}
