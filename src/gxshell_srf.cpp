// gxshell_srf.cpp -- the srf text reader of GxShell: vertex lines, face
// blocks (vertex numbers, colour, normal, brightness), metadata lines, and
// the capped error output of one reading.
#include "gxshell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gxexception.h"

namespace {

const char *const msgVertexMissing = "Vertex %d referred from a polygon doesn't exist.\n";
const char *const msgErrorCap = "Error count reaches 10.  No more errors will be printed.";
const char *const msgEndHead = "GxShell::EndReadSrf()\n";
const char *const msgBadVertex = "  %d vertex lines skipped: a coordinate is not a finite number.\n";
const char *const msgBadFace = "  %d faces skipped: a vertex is named twice.\n";

// The integer a word starts with, as atoi reads it, but limited to the int
// range instead of overflowing; 0 for a word that is no number.
int WordToInt(const GxString &word)
{
    // strtol saturates at LONG_MAX or LONG_MIN on overflow, and the two checks narrow that to the
    // int range, so "3000000000" gives INT_MAX instead of a wrapped value.
    const long v = std::strtol(word.c_str(), nullptr, 10);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// The words that make an M line a metadata line.
bool IsMetaDataWord(const char *word)
{
    return std::strcmp(word, "MDT") == 0 || std::strcmp(word, "mdt") == 0 || std::strcmp(word, "Mdt") == 0;
}

// atof gives 0.0 for a word that is no number, but can give an infinity or NaN for words such as
// "inf" or a huge exponent; the vertex reader rejects those afterwards.
double WordToDouble(const GxString &word)
{
    return std::atof(word.c_str());
}

// Whether the face names a vertex more than once; sorted is scratch.
bool RepeatsVertex(const GxArray<GxShellVertexHandle, 16> &face, GxArray<GxShellVertexHandle, 16> &sorted)
{
    // Sorting a copy puts equal handles next to each other, so {3,7,3} becomes {3,3,7} and
    // adjacent_find reports the repeat without changing the face's own order.
    sorted.Set(face.GetN(), face.GetArray());
    GxShellVertexHandle *const first = sorted.data();
    GxShellVertexHandle *const last = first + sorted.GetN();
    std::sort(first, last);
    return std::adjacent_find(first, last) != last;
}

} // namespace

GxShellReadSrfVariable::GxShellReadSrfVariable()
    : inFace(0), bright(0), nom(0.0, 0.0, 0.0), errorCount(0), nBadVertex(0), nBadFace(0)
{
    color.SetIntRGBA(0, 0, 0, 255);
}

// At most maxErrorCount messages reach stdout, and the notice about the cap is printed once, by
// the call that reaches the limit; every later call returns silently.
void GxShellReadSrfVariable::PrintErrorMessage(const char *text)
{
    if (errorCount >= maxErrorCount) {
        return;
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    ++errorCount;
    if (errorCount == maxErrorCount) {
        std::fputs(msgErrorCap, stdout);
        std::fputc('\n', stdout);
    }
}

// The vertex lists keep their length, so numbers already read still count, but each now names
// nothing and a face that refers to one is reported as missing.
void GxShellReadSrfVariable::ForgetShellItems()
{
    for (long i = 0; i < vtKeyList.GetN(); ++i) {
        vtHdList[i] = GxShellVertexHandle();
        vtKeyList[i] = GXNULLHASHKEY;
    }
    faceVtHd.Resize(0);
    plHdList.Resize(0);
    lastPlHd = GxShellPolygonHandle();
}

// Only the reading state is replaced, so polygons and vertices already in the shell stay, and
// vertex numbers of the new text start again from 0. If the allocation fails, readSrfVar stays
// null and every ReadSrfOneLine returns GXERR.
GXRESULT GxShell::BeginMergeSrf()
{
    delete readSrfVar;
    readSrfVar = new (std::nothrow) GxShellReadSrfVariable;
    if (!readSrfVar) {
        GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxShell::BegimMergeSrf()");
        return GXERR;
    }
    return GXOK;
}

// The reading state is made before CleanUp, so a failed allocation leaves the shell as it was.
GXRESULT GxShell::BeginReadSrf()
{
    if (BeginMergeSrf() != GXOK) {
        return GXERR;
    }
    CleanUp();
    return GXOK;
}

// The summary of skipped vertex lines and faces comes out once per reading; after the state is
// freed, lines are refused until a Begin call.
GXRESULT GxShell::EndReadSrf()
{
    if (!readSrfVar) {
        return GXERR;
    }
    if (readSrfVar->nBadVertex > 0 || readSrfVar->nBadFace > 0) {
        GxErrOut("%s", msgEndHead);
        if (readSrfVar->nBadVertex > 0) {
            GxErrOut(msgBadVertex, readSrfVar->nBadVertex);
        }
        if (readSrfVar->nBadFace > 0) {
            GxErrOut(msgBadFace, readSrfVar->nBadFace);
        }
    }
    delete readSrfVar;
    readSrfVar = nullptr;
    return GXOK;
}

// The line's very first character picks its kind, and inFace decides whether it is read as a
// top-level line or as part of an open face block.
GXRESULT GxShell::ReadSrfOneLine(const char *line, GxArray<GxShellPolygonHandle, 1> *brightPlHd,
                                 GxArray<GxShellVertexHandle, 1> *roundVtHd)
{
    GxShellReadSrfVariable *rs = readSrfVar;
    if (!rs || !line) {
        return GXERR;
    }
    if (line[0] == '#') {
        return GXOK;
    }
    GxArguments2(rs->words, line, " \t", "");
    const long nWord = rs->words.GetN();
    if (nWord == 0) {
        return GXOK;
    }
    const GxArray<GxString, 16, long> &w = rs->words;
    const char first = line[0];

    // Outside a face, E and S lines are ignored, an F line opens a face with a zero normal, no
    // brightness and grey, and any other letter is an error.
    if (rs->inFace == 0) {
        switch (first) {
        case 'E':
        case 'e':
        case 'S':
        case 's': return GXOK;
        case 'F':
        case 'f':
            rs->inFace = 1;
            rs->faceVtHd.Resize(0);
            rs->nom.Set(0.0, 0.0, 0.0);
            rs->bright = 0;
            rs->color.SetIntRGBA(128, 128, 128, 255);
            return GXOK;
        case 'M':
        case 'm':
            // Only an M line of at least three words whose first word is MDT, mdt or Mdt adds
            // metadata; others are accepted and ignored.
            if (nWord >= 3 && IsMetaDataWord(w[0].c_str())) {
                AddMetaData(w[1], w[2]);
            }
            return GXOK;
        case 'V':
        case 'v': {
            // Missing coordinates count as 0, so that the vertex still takes
            // its number and later faces refer to the vertices meant.
            double c[3] = {0.0, 0.0, 0.0};
            for (long k = 1; k <= 3 && k < nWord; ++k) {
                c[k - 1] = WordToDouble(w[k]);
            }
            // A coordinate that is not a finite number makes no vertex; the
            // number stays taken, naming nothing, so that later faces still
            // refer to the vertices meant.
            if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) {
                rs->vtHdList.Append(GxShellVertexHandle());
                rs->vtKeyList.Append(GXNULLHASHKEY);
                ++rs->nBadVertex;
                return GXERR;
            }
            const GxShellVertexHandle vtHd = AddVertexH(GxVec3(c[0], c[1], c[2]));
            rs->vtHdList.Append(vtHd);
            rs->vtKeyList.Append(GetSearchKey(vtHd));
            // A fifth word starting with R or r marks the vertex as round, if the caller asked for
            // that list.
            if (nWord >= 5 && (w[4].c_str()[0] == 'R' || w[4].c_str()[0] == 'r') && roundVtHd) {
                roundVtHd->Append(vtHd);
            }
            return GXOK;
        }
        default: return GXERR;
        }
    }

    switch (first) {
    case 'B':
    case 'b': rs->bright = 1; return GXOK;
    case 'C':
    case 'c':
        // Five or more words set RGBA, exactly four set RGB, and two or three take the first
        // number as a 15-bit colour; a bare C changes nothing.
        if (nWord >= 5) {
            rs->color.SetIntRGBA(WordToInt(w[1]), WordToInt(w[2]), WordToInt(w[3]), WordToInt(w[4]));
        } else if (nWord == 4) {
            rs->color.SetIntRGB(WordToInt(w[1]), WordToInt(w[2]), WordToInt(w[3]));
        } else if (nWord >= 2) {
            rs->color.Set15BitRGB(WordToInt(w[1]));
        }
        return GXOK;
    case 'N':
    case 'n':
        // With seven words the last three are the normal, with four the first three after the
        // letter; any other count leaves the normal as it was.
        if (nWord == 7) {
            rs->nom.Set(WordToDouble(w[4]), WordToDouble(w[5]), WordToDouble(w[6]));
        } else if (nWord == 4) {
            rs->nom.Set(WordToDouble(w[1]), WordToDouble(w[2]), WordToDouble(w[3]));
        }
        return GXOK;
    case 'V':
    case 'v':
        for (long k = 1; k < nWord; ++k) {
            const int i = WordToInt(w[k]);
            // A number counts only if it is in range, was not skipped as a bad vertex, and its
            // handle still has the search key recorded when the vertex was read; otherwise it is
            // dropped from the face with a capped message.
            const bool known = i >= 0 && i < rs->vtHdList.GetN() && rs->vtKeyList[i] != GXNULLHASHKEY &&
                               GetSearchKey(rs->vtHdList[i]) == rs->vtKeyList[i];
            if (known) {
                rs->faceVtHd.Append(rs->vtHdList[i]);
            } else {
                char msg[128];
                std::snprintf(msg, sizeof msg, msgVertexMissing, i);
                rs->PrintErrorMessage(msg);
            }
        }
        return GXOK;
    case 'E':
    case 'e':
        // A face that names a vertex twice makes no polygon; it ends all the
        // same.
        if (rs->faceVtHd.GetN() >= 3 && RepeatsVertex(rs->faceVtHd, rs->faceSorted)) {
            ++rs->nBadFace;
            rs->inFace = 0;
            return GXERR;
        }
        // A face with fewer than three known vertices ends without a polygon and without an error.
        if (rs->faceVtHd.GetN() >= 3) {
            const GxShellPolygonHandle plHd = AddPolygonH(rs->faceVtHd.GetN(), rs->faceVtHd.GetArray());
            if (plHd != GxShellPolygonHandle()) {
                rs->lastPlHd = plHd;
                rs->plHdList.Append(plHd);
                // The normal is the one from the block's N line, or zero if there was none.
                SetNormalOfPolygon(plHd, rs->nom);
                SetColorOfPolygon(plHd, rs->color);
                if (rs->bright == 1 && brightPlHd) {
                    brightPlHd->Append(plHd);
                }
            }
        }
        rs->inFace = 0;
        return GXOK;
    default: return GXERR;
    }
}
