// gxshellsearch_attach.cpp -- attaching a topology search table to a shell and
// detaching it; the upkeep calls themselves sit in the shell's edits.
#include "gxshellsearch.h"

namespace {

const char *const msgAttachHead = "GxShell::AttachSearchTable()\n";

} // namespace

GXRESULT GxShell::AttachSearchTable(GxShellSearchTable *table) const
{
    if (searchTable) {
        GxErrOut("%s", msgAttachHead);
        GxErrOut("  Search table is already attached.\n");
        return GXERR;
    }
    if (!table) {
        return GXERR;
    }
    // A table still bound to another shell would be torn between two
    // meshes; one detached from an earlier shell may still hold that
    // shell's items, so it is emptied before it is bound here.
    const GxShell *bound = table->GetShellPointer();
    if (bound && bound != this) {
        GxErrOut("%s", msgAttachHead);
        GxErrOut("  Search table is attached to another shell.\n");
        return GXERR;
    }
    table->SetShellPointer(nullptr);
    table->Prepare();
    searchTable = table;
    table->SetShellPointer(this);
    table->Prepare();
    table->ResizeForShell(*this);
    for (GxShellVertexHandle h : AllVertex()) {
        table->AddVertex(*this, h);
    }
    table->AddAllPolygons(*this);
    return GXOK;
}

GXRESULT GxShell::DetachSearchTable() const
{
    if (!searchTable) {
        GxErrOut("GxShell::DetachSearchTable()\n");
        GxErrOut("  Search table is not attached.\n");
        return GXERR;
    }
    searchTable->SetShellPointer(nullptr);
    searchTable = nullptr;
    return GXOK;
}
