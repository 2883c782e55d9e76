// The power-cut VFS: a pass-through shim over the default VFS that keeps each file's synced image.

#include "tests/support/power_cut_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace ck::test {

namespace {

// Sits between SQLite and the real unix VFS and tracks what each named file would hold after a
// power cut. Opening a file takes its starting image; writes and truncations go to the real file
// and queue as pending changes, which a successful sync folds into the image. Once the owner is
// cut, the calls that change files fail while reads, locks and closes still pass, so connections
// can be closed before restoreDurableFiles writes the images back.
struct ShimFile {
    sqlite3_file base;  // first, so SQLite's pointer is ours
    PowerCutVfs* owner;
    sqlite3_vfs* realVfs;
    sqlite3_file* real;
    // Null for files without a name (temporary ones), which are not tracked. SQLite keeps the name
    // it opened the file with alive until the file is closed.
    const char* path;
};

ShimFile& shim(sqlite3_file* f) {
    return *reinterpret_cast<ShimFile*>(f);
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

struct PowerCutVfs::State {
    static PowerCutVfs& owner(sqlite3_vfs* vfs) { return *static_cast<PowerCutVfs*>(vfs->pAppData); }
    // Looked up by name, because the shim is the default VFS while registered and asking for the
    // default would return the shim itself.
    static sqlite3_vfs* real() { return sqlite3_vfs_find("unix"); }

    static int close(sqlite3_file* f) {
        ShimFile& s = shim(f);
        return s.real->pMethods ? s.real->pMethods->xClose(s.real) : SQLITE_OK;
    }
    static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        return shim(f).real->pMethods->xRead(shim(f).real, buf, n, at);
    }
    static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        ShimFile& s = shim(f);
        // Checked before counting: after cutAfterWrites(3) the first three writes pass and bring
        // the count to 3, so the fourth fails, and so does a sync that follows the third.
        if (s.owner->cut()) return SQLITE_IOERR_WRITE;
        ++s.owner->writes_;
        const int rc = s.real->pMethods->xWrite(s.real, buf, n, at);
        if (rc == SQLITE_OK && s.path) {
            s.owner->pending_[s.path].push_back(
                {at, std::string(static_cast<const char*>(buf), static_cast<std::size_t>(n))});
        }
        return rc;
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        ShimFile& s = shim(f);
        if (s.owner->cut()) return SQLITE_IOERR_TRUNCATE;
        const int rc = s.real->pMethods->xTruncate(s.real, size);
        if (rc == SQLITE_OK && s.path) s.owner->pending_[s.path].push_back({size, std::nullopt});
        return rc;
    }
    static int sync(sqlite3_file* f, int flags) {
        ShimFile& s = shim(f);
        if (s.owner->cut()) return SQLITE_IOERR_FSYNC;
        const int rc = s.real->pMethods->xSync(s.real, flags);
        // The queued changes count as kept only once the real sync has succeeded; after a failed
        // one they stay pending.
        if (rc == SQLITE_OK && s.path) s.owner->applyPending(s.path);
        return rc;
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        return shim(f).real->pMethods->xFileSize(shim(f).real, size);
    }
    static int lock(sqlite3_file* f, int level) {
        return shim(f).real->pMethods->xLock(shim(f).real, level);
    }
    static int unlock(sqlite3_file* f, int level) {
        return shim(f).real->pMethods->xUnlock(shim(f).real, level);
    }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return shim(f).real->pMethods->xCheckReservedLock(shim(f).real, out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        return shim(f).real->pMethods->xFileControl(shim(f).real, op, arg);
    }
    static int sectorSize(sqlite3_file* f) {
        return shim(f).real->pMethods->xSectorSize(shim(f).real);
    }
    static int deviceCharacteristics(sqlite3_file* f) {
        return shim(f).real->pMethods->xDeviceCharacteristics(shim(f).real);
    }
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return shim(f).real->pMethods->xShmMap(shim(f).real, region, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return shim(f).real->pMethods->xShmLock(shim(f).real, offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { shim(f).real->pMethods->xShmBarrier(shim(f).real); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        return shim(f).real->pMethods->xShmUnmap(shim(f).real, deleteFlag);
    }
    static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        *out = nullptr;  // no memory-mapped reads: every read goes through read()
        (void)f, (void)at, (void)n;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    static const sqlite3_io_methods kMethods;

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        ShimFile& s = shim(f);
        s.owner = &owner(vfs);
        s.realVfs = real();
        // The real file's object lies right behind the shim in the same block, in the room the
        // constructor adds to szOsFile.
        s.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(ShimFile));
        s.path = nullptr;
        // Stays null if xOpen fails, which tells SQLite not to call xClose.
        s.base.pMethods = nullptr;
        const int rc = s.realVfs->xOpen(s.realVfs, name, s.real, flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        s.base.pMethods = &kMethods;
        // Reopening a file keeps the image it already has, so writes left unsynced at a close do
        // not slip into it.
        if (name) {
            s.path = name;
            // What the file held before it was first opened here counts as being on the disk.
            if (!s.owner->durable_.count(name)) s.owner->durable_[name] = contentsOf(name);
        }
        return SQLITE_OK;
    }
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
        PowerCutVfs& o = owner(vfs);
        if (o.cut()) return SQLITE_IOERR_DELETE;
        const int rc = real()->xDelete(real(), name, syncDir);
        if (rc == SQLITE_OK) {
            // A delete counts as having reached the disk at once, whatever syncDir says. Its
            // queued changes go too, so a new file of the same name does not inherit them.
            o.durable_[name] = std::nullopt;
            o.pending_.erase(name);
        }
        return rc;
    }
    static int access(sqlite3_vfs*, const char* name, int flags, int* out) {
        return real()->xAccess(real(), name, flags, out);
    }
    static int fullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
        return real()->xFullPathname(real(), name, n, out);
    }
};

// Entries follow SQLite's field order. Version 3 says the table runs as far as fetch and unfetch;
// the shared-memory calls, which WAL mode uses, need at least version 2.
const sqlite3_io_methods PowerCutVfs::State::kMethods = {
    3,           close,   read,     write,     truncate, sync,       fileSize,
    lock,        unlock,  checkReservedLock,   fileControl,          sectorSize,
    deviceCharacteristics, shmMap, shmLock,   shmBarrier,           shmUnmap,
    fetch,       unfetch,
};

PowerCutVfs::PowerCutVfs() {
    sqlite3_vfs* real = State::real();
    // Starts as a copy, so callbacks not replaced below stay the real VFS's own.
    vfs_ = std::make_unique<sqlite3_vfs>(*real);
    vfs_->zName = "powercut";
    vfs_->szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    vfs_->pAppData = this;
    vfs_->pNext = nullptr;
    vfs_->xOpen = State::open;
    vfs_->xDelete = State::remove;
    vfs_->xAccess = State::access;
    vfs_->xFullPathname = State::fullPathname;
    // The 1 makes this the default VFS. SQLite keeps the pointer and not a copy, so the object
    // must live until the destructor unregisters it.
    sqlite3_vfs_register(vfs_.get(), 1);
}

PowerCutVfs::~PowerCutVfs() {
    sqlite3_vfs_unregister(vfs_.get());
}

void PowerCutVfs::applyPending(const std::string& path) {
    std::optional<std::string>& image = durable_[path];
    // A file deleted and then created again has no image; its first sync gives it one, even with
    // nothing written.
    if (!image) image.emplace();
    // Order matters: 8 bytes written at 0 and then a truncation to 4 leave 4 bytes, but the other
    // way round they leave 8.
    for (const Change& c : pending_[path]) {
        const auto at = static_cast<std::size_t>(c.at);
        if (!c.data) {
            image->resize(at);
            continue;
        }
        // A write past the end leaves zeros in the gap: with 4 bytes held, 2 bytes at offset 6
        // make the image 8 long, with bytes 4 and 5 zero.
        if (image->size() < at + c.data->size()) image->resize(at + c.data->size(), '\0');
        image->replace(at, c.data->size(), *c.data);
    }
    pending_.erase(path);
}

// Works on the files directly, so the cut does not stop it. Changes still pending are not looked
// at, which is how unsynced writes get dropped.
void PowerCutVfs::restoreDurableFiles() const {
    std::error_code ec;
    for (const auto& [path, image] : durable_) {
        if (image) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(image->data(), static_cast<std::streamsize>(image->size()));
        } else {
            std::filesystem::remove(path, ec);
        }
        // Tried for every path, though only a database has such an index; removing a missing file
        // is no error. SQLite rebuilds the index from the WAL.
        std::filesystem::remove(path + "-shm", ec);
    }
}

}  // namespace ck::test
