#pragma once
// The p values of a map's tested values, ascending, each with the strength of
// its statistic: the record the FDR searches of maps/fdr.h walk, and the one
// the documents keep for their maps. Its own header, so the documents' state
// headers need not bring in the searches.

#include <cstddef>
#include <initializer_list>
#include <vector>

struct FdrTable {
    std::vector<double> p;        // ascending
    std::vector<float> strength;  // beside p (equal p: strongest first); empty in a table of p alone

    FdrTable() = default;
    FdrTable(std::initializer_list<double> values) : p(values) {}
    bool empty() const { return p.empty(); }
    std::size_t size() const { return p.size(); }
    void clear()
    {
        std::vector<double>().swap(p);
        std::vector<float>().swap(strength);
    }
    bool operator==(const FdrTable&) const = default;
};
