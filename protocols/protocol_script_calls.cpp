// Script calls of document objects that build the document's protocol.
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "protocols/protocol_model.h"
#include "scripting/script_calls.h"

namespace {

class ProtocolScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

public slots:
    // Deletes the document's protocol and forgets its file name.
    void ClearStimulationProtocol()
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        const ProtocolReplace replace = mayReplaceDocumentProtocol(doc);
        if (!replace)
            return;
        replace.deleteProtocol(true);
        refreshProtocolInfo();
    }
    // Adds a condition of that name unless one exists.
    void AddCondition(QString ConditionName)
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        const int before = doc->nrOfConditions;
        getConditionIndex(*doc, ConditionName);
        if (doc->nrOfConditions != before)
            refreshProtocolEditor();
    }
    // Adds the interval to the named condition; nothing when there is none.
    void AddInterval(QString ConditionName, int IntervalFrom, int IntervalTo)
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        const int c = getExistingConditionIndex(*doc, ConditionName);
        if (c < 0)
            return;
        addIntervalAndAllocMem(*doc, c, IntervalFrom, IntervalTo);
        refreshProtocolEditor();
    }
    // Sets the colour of the named condition; nothing when there is none.
    void SetConditionColor(QString ConditionName, int ColorR, int ColorG, int ColorB)
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        const int c = getExistingConditionIndex(*doc, ConditionName);
        if (c < 0)
            return;
        setConditionColor(*doc, c, ColorR, ColorG, ColorB);
        refreshProtocolEditor();
    }
    // Names the protocol file and writes the protocol to it (a failure is reported).
    void SaveStimulationProtocol(QString ProtocolFileName)
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        doc->protocolFileName = ProtocolFileName;
        (void)doc->saveStimulationProtocol();
        refreshProtocolInfo();
    }
};

[[maybe_unused]] const bool kProtocolScriptCalls = registerDocumentScriptCalls<ProtocolScriptCalls>();

}  // namespace

#include "protocol_script_calls.moc"
