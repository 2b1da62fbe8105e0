// SmallDiskVfs: an SQLite file layer over the default one that behaves like a
// small file system: the files SQLite writes through it (studies, journals)
// may together hold no more than a quota of bytes, and a write beyond it
// fails with SQLITE_FULL, as on a full disk. Installed as the default layer
// while an instance lives, so every connection opened meanwhile uses it.
#pragma once

#include <QHash>
#include <QString>

#include <cstring>
#include <sqlite3.h>

class SmallDiskVfs {
public:
    SmallDiskVfs()
    {
        base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.zName = "vx_small_disk";
        vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = &SmallDiskVfs::open;
        vfs.xDelete = &SmallDiskVfs::remove;
        std::memset(&methods, 0, sizeof methods);
        methods.iVersion = 1; // no memory mapping: every write passes here
        methods.xClose = [](sqlite3_file* f) {
            const int rc = real(f)->pMethods->xClose(real(f));
            own(f)->~File();
            return rc;
        };
        methods.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
        };
        methods.xWrite = &SmallDiskVfs::write;
        methods.xTruncate = &SmallDiskVfs::truncate;
        methods.xSync
            = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        methods.xLock
            = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
        methods.xUnlock
            = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        methods.xSectorSize
            = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods.xDeviceCharacteristics
            = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        instance = this;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SmallDiskVfs()
    {
        sqlite3_vfs_unregister(&vfs);
        instance = nullptr;
    }
    SmallDiskVfs(const SmallDiskVfs&) = delete;
    SmallDiskVfs& operator=(const SmallDiskVfs&) = delete;

    // Bytes the files hold now; the quota counts against this.
    qint64 used() const
    {
        qint64 total = 0;
        for (const qint64 size : sizes)
            total += size;
        return total;
    }
    qint64 quota = -1; // most bytes all files may hold; -1 for no limit

private:
    struct File {
        const sqlite3_io_methods* pMethods; // must come first: SQLite's file header
        QString name;                       // the file's path, the key of its size
    };
    static sqlite3_file* real(sqlite3_file* f)
    {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
    }
    static File* own(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    // SQLite calls the layer from its own frames, which nothing may be thrown
    // through: memory that runs out is told as SQLite's own failure.
    template <typename Call> static int guarded(Call call) noexcept
    {
        try {
            return call();
        } catch (...) {
            return SQLITE_IOERR_NOMEM;
        }
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) noexcept
    {
        return guarded([&] { return openFile(name, f, flags, out); });
    }
    static int openFile(const char* name, sqlite3_file* f, int flags, int* out)
    {
        File* file = new (f) File {nullptr, QString::fromUtf8(name ? name : "")};
        const int rc = instance->base->xOpen(instance->base, name, real(f), flags, out);
        if (rc != SQLITE_OK)
            return rc;
        file->pMethods = &instance->methods;
        sqlite3_int64 size = 0;
        real(f)->pMethods->xFileSize(real(f), &size);
        if (!file->name.isEmpty())
            instance->sizes[file->name] = size;
        return SQLITE_OK;
    }
    static int remove(sqlite3_vfs*, const char* name, int syncDir) noexcept
    {
        return guarded([&] {
            instance->sizes.remove(QString::fromUtf8(name));
            return instance->base->xDelete(instance->base, name, syncDir);
        });
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) noexcept
    {
        return guarded([&] { return writeFile(f, data, amount, offset); });
    }
    static int writeFile(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        qint64& size = instance->sizes[own(f)->name];
        const qint64 end = offset + amount;
        if (end > size && instance->quota >= 0 && instance->used() + (end - size) > instance->quota)
            return SQLITE_FULL;
        const int rc = real(f)->pMethods->xWrite(real(f), data, amount, offset);
        if (rc == SQLITE_OK && end > size)
            size = end;
        return rc;
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 length) noexcept
    {
        return guarded([&] {
            const int rc = real(f)->pMethods->xTruncate(real(f), length);
            if (rc == SQLITE_OK)
                instance->sizes[own(f)->name] = length;
            return rc;
        });
    }

    static inline SmallDiskVfs* instance = nullptr;
    sqlite3_vfs* base = nullptr;   // the layer underneath
    sqlite3_vfs vfs {};            // this layer
    sqlite3_io_methods methods {}; // the file methods of this layer
    QHash<QString, qint64> sizes;  // bytes of every file met, by path
};
