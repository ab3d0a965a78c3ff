// gxfile.h -- the library's one owner of C stdio streams: GxFile opens a
// file, keeps its error state and closes it on every way out, and
// GxOutputFile writes a file that appears complete or not at all (through a
// temporary file renamed into place). When either fails to open, write or
// put its file in place, errno tells why, as the C library set it.
#ifndef GXFILE_H
#define GXFILE_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "gxprintf.h"

// An open stdio stream and its buffer, closed by the destructor.
class GxFile {
public:
    // No file.
    GxFile();
    // Opens path as Open does; IsOpen tells whether that worked.
    GxFile(const char *path, const char *mode);
    // Closes the file, if one is open.
    ~GxFile();
    GxFile(const GxFile &) = delete;
    GxFile &operator=(const GxFile &) = delete;

    // Closes any file held so far, then opens path with the fopen mode. A
    // directory is refused whatever the mode (fopen would open one for
    // reading, and every read would then fail; errno is EISDIR then). GXOK
    // when the file is open.
    GXRESULT Open(const char *path, const char *mode);
    // Takes over a stream opened elsewhere (closed by this object from now
    // on); any file held so far is closed first. GXERR for a null stream.
    GXRESULT Adopt(FILE *stream);
    // true while a file is open.
    bool IsOpen() const { return fp != nullptr; }
    // The stream, or null; it stays owned by this object.
    FILE *Get() const { return fp; }
    // Gives the open stream a fully buffered block of n bytes, owned by this
    // object, so that big outputs are written in big pieces. Must come
    // before the first read or write.
    void SetBuffer(size_t n);
    // true once a read or a write of the open stream has failed.
    bool Failed() const;
    // Flushes and closes the file. GXOK only when a file was open, no read
    // or write of it failed and the close itself succeeded; the object
    // holds no file afterwards in every case.
    GXRESULT Close();

private:
    FILE *fp;
    std::unique_ptr<char[]> buffer;
};

// A file written in full or not at all. The text goes to a temporary file
// created (with an unpredictable name, exclusively) in the directory of the
// path and is renamed onto the path by Commit; until then, and for ever
// when anything fails, a file already at the path stays as it was. The
// finished file has the permissions fopen would give it: those of the file
// it replaces, else 0666 less the umask. A path that names an existing
// file that is not a regular file (a device such as /dev/stdout, a pipe) is
// written directly, as no rename can replace it; a symbolic link is
// followed, so that the file it points to is the one replaced.
class GxOutputFile {
public:
    // Starts the output of path; IsOpen tells whether that worked.
    explicit GxOutputFile(const char *path);
    // Abandon, unless Commit ran.
    ~GxOutputFile();
    GxOutputFile(const GxOutputFile &) = delete;
    GxOutputFile &operator=(const GxOutputFile &) = delete;

    // true while the output can be written.
    bool IsOpen() const { return file.IsOpen(); }
    // The stream to write to (null when not open) and its owner.
    FILE *Get() const { return file.Get(); }
    GxFile &File() { return file; }
    // Closes the output and puts it at the path. GXOK only when every
    // write, the close and the rename succeeded; otherwise GXERR, the
    // temporary is removed and the path is untouched.
    GXRESULT Commit();
    // Closes the output and removes the temporary; the path is untouched.
    // errno stays as it was, so that it still tells why a write failed.
    void Abandon();

private:
    GxFile file;
    std::string target;
    std::string temporary; // empty when the path is written directly
};

#endif
