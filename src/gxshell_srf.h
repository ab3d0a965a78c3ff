// gxshell_srf.h -- the state of one srf text reading of a GxShell: the words
// of the current line, the face being built and every vertex and polygon the
// reading has made, with the capped error output and the counts of the
// lines it refused.
#ifndef GXSHELL_SRF_H
#define GXSHELL_SRF_H

#include "gxshell.h"
#include "gxstring.h"

class GxShellReadSrfVariable {
public:
    // Most error messages one reading prints.
    static constexpr int maxErrorCount = 10;

    GxArray<GxString, 16, long> words;
    unsigned int inFace;
    GxShellPolygonHandle lastPlHd;
    int bright;
    GxArray<GxShellVertexHandle, 16> faceVtHd;
    GxArray<GxShellVertexHandle, 1> vtHdList;
    GxArray<GxShellPolygonHandle, 1> plHdList;
    GxColor color;
    GxVec3 nom;
    int errorCount;
    // The search key of each vertex of vtHdList when it was made: a number
    // whose vertex has gone (and whose slot may hold another vertex now)
    // is told apart by its key.
    GxArray<unsigned int, 1> vtKeyList;
    // Vertex lines refused for a coordinate that is not a finite number,
    // and faces refused for naming a vertex twice; reported at the end.
    int nBadVertex;
    int nBadFace;
    // Scratch of the repeat test of a face.
    GxArray<GxShellVertexHandle, 16> faceSorted;

    // Outside a face, nothing read, black, normal (0,0,0), no errors, nothing
    // refused.
    GxShellReadSrfVariable();
    GxShellReadSrfVariable(const GxShellReadSrfVariable &) = delete;
    GxShellReadSrfVariable &operator=(const GxShellReadSrfVariable &) = delete;

    // Prints text and a line break on the standard output unless ten
    // messages were printed already; the tenth is followed by the notice
    // that no more will be.
    void PrintErrorMessage(const char *text);
    // The shell dropped all its items: the vertex numbers read so far name
    // nothing any more and the last polygon is gone.
    void ForgetShellItems();
};

#endif
