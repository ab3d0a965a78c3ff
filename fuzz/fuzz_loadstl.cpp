// fuzz_loadstl.cpp -- libFuzzer target for the STL reader: each input is
// offered to GxShell::LoadStl as a file, and the shell it builds is checked
// for consistency (every corner an alive vertex, use counts matching the
// corners), so that a wrong shell counts as a crash as much as a bad read.
#include "gxshell.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// The file the reader is given: a memory-backed file reached through its
// /proc path when the system offers one, otherwise a temporary file on
// disk. Made once per process and rewritten for every input.
class InputFile {
public:
    InputFile() : fd(-1), onDisk(false)
    {
        fd = memfd_create("gx-stl-fuzz", 0);
        if (fd >= 0) {
            path = "/proc/self/fd/" + std::to_string(fd);
            if (access(path.c_str(), R_OK) == 0) {
                return;
            }
            close(fd);
        }
        char name[] = "/tmp/gx-stl-fuzz-XXXXXX";
        fd = mkstemp(name);
        if (fd < 0) {
            perror("mkstemp");
            abort();
        }
        path = name;
        onDisk = true;
    }
    ~InputFile()
    {
        close(fd);
        if (onDisk) {
            unlink(path.c_str());
        }
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Replaces the file's bytes with data[0..size).
    const char *Write(const uint8_t *data, size_t size)
    {
        if (ftruncate(fd, 0) != 0) {
            abort();
        }
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) {
                abort();
            }
            done += static_cast<size_t>(n);
        }
        return path.c_str();
    }

private:
    int fd;
    bool onDisk;
    std::string path;
};

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "inconsistent shell after LoadStl: %s\n", what);
        abort();
    }
}

// Every polygon names alive vertices only, and each vertex's use count is
// the number of polygon corners naming it.
void CheckShell(const GxShell &shl)
{
    std::unordered_map<unsigned int, int> uses;
    long nPolygon = 0;
    for (GxShellPolygonHandle h : shl.AllPolygon()) {
        ++nPolygon;
        const GxShellPolygon *p = shl.GetPolygon(h);
        Check(p != nullptr, "a walked polygon is not alive");
        for (long i = 0; i < p->GetNumVertex(); ++i) {
            const unsigned int key = shl.GetSearchKey(p->GetVertexHandle(i));
            Check(key != GXNULLHASHKEY, "a polygon names a vertex that is not alive");
            ++uses[key];
        }
    }
    Check(nPolygon == shl.GetNumPolygon(), "polygon count differs from the walk");
    long nVertex = 0;
    for (GxShellVertexHandle h : shl.AllVertex()) {
        ++nVertex;
        const auto it = uses.find(shl.GetSearchKey(h));
        Check(shl.GetVertexReferenceCount(h) == (it == uses.end() ? 0 : it->second),
              "a vertex's use count differs from its corners");
    }
    Check(nVertex == shl.GetNumVertex(), "vertex count differs from the walk");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader's progress and notices only slow the search down.
    GxPrintf::masterSwitch = GXFALSE;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    GxTurnOffErrorOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static InputFile file;
    const char *path = file.Write(data, size);
    GxShell shl;
    shl.LoadStl(path);
    CheckShell(shl);
    return 0;
}
