// The document's protocol operations: each forwards to the protocol model.
#include "document/cerebrix_zn_doc.h"

#include "protocols/protocol_model.h"

int CerebrixZnDoc::getConditionIndex(const QString& name)
{
    // The :: is needed in each of these methods: inside the class the plain name finds the member,
    // which takes no document.
    return ::getConditionIndex(*this, name);
}

// Being const, this hands the model a read-only document, while getConditionIndex passes a
// writable one.
int CerebrixZnDoc::getExistingConditionIndex(const QString& name) const
{
    return ::getExistingConditionIndex(*this, name);
}

void CerebrixZnDoc::addIntervalAndAllocMem(int condition, int from, int to)
{
    ::addIntervalAndAllocMem(*this, condition, from, to);
}

void CerebrixZnDoc::setConditionColor(int condition, int r, int g, int b)
{
    ::setConditionColor(*this, condition, r, g, b);
}

// Passes no document: the result leaves only through r, g and b.
void CerebrixZnDoc::parseConditionColors(const QString& text, int& r, int& g, int& b) const
{
    ::parseConditionColors(text, r, g, b);
}

void CerebrixZnDoc::setProtocolConditionColors(const QString& text)
{
    ::setProtocolConditionColors(*this, text);
}

std::optional<std::uint32_t> CerebrixZnDoc::getConditionColorFromLinkedProtocol(const QString& name) const
{
    return ::getConditionColorFromLinkedProtocol(*this, name);
}
