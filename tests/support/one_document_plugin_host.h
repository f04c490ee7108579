#pragma once
// The plug-in host of tests and benches: one workspace window holding the
// VMR document `doc`, the dialog parameter block `block`, no program or
// plug-in folders. Installs itself for the host functions while it lives.
//
//   OneDocumentPluginHost host;
//   host.doc = vmr.get();
//   znCreateVTCForCurrentVMR(nullptr);

#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_parameters.h"

class CerebrixZnDoc;

class OneDocumentPluginHost : public PluginHostContext
{
public:
    CerebrixZnDoc* doc = nullptr;
    PluginDialogParameters block;

    OneDocumentPluginHost() { setPluginHostContext(this); }
    ~OneDocumentPluginHost() override { setPluginHostContext(nullptr); }
    OneDocumentPluginHost(const OneDocumentPluginHost&) = delete;
    OneDocumentPluginHost& operator=(const OneDocumentPluginHost&) = delete;

    QString programPath() const override { return {}; }
    QString pluginsPath() const override { return {}; }
    int windowCount() const override { return 1; }
    int activeWindowIndex() const override { return 0; }
    int documentType(int) const override { return 3; }
    void activateWindow(int) override {}
    PluginDialogParameters& parameters() override { return block; }
    CerebrixZnDoc* currentDocument() const override { return doc; }
};
