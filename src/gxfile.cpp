// gxfile.cpp -- GxFile, the owner of an open stdio stream, and GxOutputFile,
// which writes through a temporary file renamed into place.
#include "gxfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

// Bytes of the output's own name kept in the temporary's name: enough to
// tell a leftover apart, short enough for any file-system name limit.
const size_t temporaryNameKeep = 100;

// The permission bits a file created by fopen gets: 0666 less the umask.
mode_t CreationMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Puts errno back as it was when this was made, on leaving its scope: a
// clean-up after a failure must leave errno telling why the output failed,
// not how the clean-up went.
class KeepErrno {
public:
    KeepErrno() : saved(errno) {}
    ~KeepErrno() { errno = saved; }
    KeepErrno(const KeepErrno &) = delete;
    KeepErrno &operator=(const KeepErrno &) = delete;

private:
    int saved;
};

} // namespace

GxFile::GxFile() : fp(nullptr), buffer() {}

GxFile::GxFile(const char *path, const char *mode) : fp(nullptr), buffer()
{
    Open(path, mode);
}

GxFile::~GxFile()
{
    Close();
}

GXRESULT GxFile::Open(const char *path, const char *mode)
{
    Close();
    if (!path || !mode) {
        return GXERR;
    }
    FILE *stream = std::fopen(path, mode);
    if (!stream) {
        return GXERR;
    }
    struct stat st;
    if (fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return GXERR;
    }
    fp = stream;
    return GXOK;
}

GXRESULT GxFile::Adopt(FILE *stream)
{
    Close();
    fp = stream;
    return fp ? GXOK : GXERR;
}

void GxFile::SetBuffer(size_t n)
{
    if (!fp || n == 0) {
        return;
    }
    std::unique_ptr<char[]> block(new char[n]);
    if (setvbuf(fp, block.get(), _IOFBF, n) == 0) {
        buffer = std::move(block);
    }
}

bool GxFile::Failed() const
{
    return fp && std::ferror(fp);
}

GXRESULT GxFile::Close()
{
    if (!fp) {
        buffer.reset();
        return GXERR;
    }
    const bool failed = Failed();
    const bool closed = std::fclose(fp) == 0;
    fp = nullptr;
    buffer.reset();
    return (!failed && closed) ? GXOK : GXERR;
}

GxOutputFile::GxOutputFile(const char *path) : file(), target(), temporary()
{
    if (!path || !*path) {
        return;
    }
    target = path;
    mode_t mode = CreationMode();
    struct stat st;
    if (lstat(path, &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char *resolved = realpath(path, nullptr);
            if (!resolved || stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
                // A dangling link or one to a device: fopen's own way.
                std::free(resolved);
                file.Open(path, "w");
                return;
            }
            target = resolved;
            std::free(resolved);
        } else if (!S_ISREG(st.st_mode)) {
            file.Open(path, "w");
            return;
        }
        mode = st.st_mode & 07777;
    }
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(0, nameStart) + "." + target.substr(nameStart, temporaryNameKeep) + ".XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) {
        return;
    }
    FILE *stream = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
    if (!stream) {
        const KeepErrno keep;
        close(fd);
        unlink(name.c_str());
        return;
    }
    file.Adopt(stream);
    temporary = name;
}

GxOutputFile::~GxOutputFile()
{
    Abandon();
}

GXRESULT GxOutputFile::Commit()
{
    if (!file.IsOpen()) {
        return GXERR;
    }
    const bool closed = file.Close() == GXOK;
    if (temporary.empty()) {
        return closed ? GXOK : GXERR;
    }
    const bool placed = closed && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!placed) {
        const KeepErrno keep;
        unlink(temporary.c_str());
    }
    temporary.clear();
    return placed ? GXOK : GXERR;
}

void GxOutputFile::Abandon()
{
    const KeepErrno keep;
    file.Close();
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        temporary.clear();
    }
}
