// The settings store's waiting writes kept on the disk beside the store: a write that finds the
// store busy is appended to a journal file of its own process and synced before the game is told
// it is stored, so a process killed while another one holds the store (a backup, the prefs tool
// in a loop, a slow disk's sync) loses nothing it acknowledged. The next opening of the store, by
// any command, applies what a dead process left, in order. Internal to platform/storage.
//
// A journal is "<store file>-waiting-<pid>-<nanoseconds>" in the store's directory. Its writer
// holds an exclusive lock on it (never inherited by a child process), so a journal whose lock can
// be taken belongs to a process that has ended. Each record is framed with its length and a
// checksum of the whole record, and each of its entries carries the store's own record checksum
// of its key and value. A journal with a record that fails either is moved aside whole (never
// applied in part); a last record cut short (a power cut in the middle of its append) was never
// acknowledged and is dropped.
//
// Applying a record twice is prevented by the store itself: the commit of a journalled write
// also records, in the same transaction, the journal's name and the record's number (see
// journal_marks.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ck {
class Log;
}  // namespace ck

namespace ck::waiting_journal {

// One write as the journal keeps it: the entries set in one transaction, or (remove) the one key
// deleted; `what` starts its error line.
struct Record {
    std::uint64_t seq = 0;  // from 1, in the order of the writes
    bool remove = false;
    std::string what;
    std::vector<std::pair<std::string, std::string>> entries;
};

// The bytes of one record, framed.
std::string encode(const Record& record);

// Reading a whole journal: its records in order, or why it is damaged.
struct Contents {
    std::vector<Record> records;
    bool damaged = false;   // a record fails its checksum or its framing: nothing may be applied
    bool cutShort = false;  // the last record's append never finished: dropped
    std::string why;        // when damaged
};
Contents decode(const std::string& bytes);

// A journal file held locked by this process: the live one it appends to, or one a dead process
// left that this process took over. Closing it releases the lock.
class File {
public:
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Creates a fresh journal beside `store`, locked and synced into its directory; null (with
    // `error` set) when it cannot.
    static std::unique_ptr<File> create(const std::filesystem::path& store, std::string& error);

    // Appends a record and syncs it; false (with `error` set) when it is not on the disk.
    bool append(const Record& record, std::string& error);
    // Deletes the file (its writes are all in the store) and syncs the directory, so a power
    // cut cannot bring it back after the store forgets its name.
    void remove();

    const std::filesystem::path& path() const { return path_; }
    // The name the store knows it by.
    std::string name() const { return path_.filename().string(); }

private:
    friend struct Orphans;
    File(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
    bool removed_ = false;
};

// The journals of processes that have ended, taken over (locked) by this one, oldest first, with
// their records. Damaged ones are moved aside with a warning and are not among them.
struct Orphan {
    std::unique_ptr<File> file;
    std::vector<Record> records;
};
struct Orphans {
    static std::vector<Orphan> take(const std::filesystem::path& store, Log& log);
};

}  // namespace ck::waiting_journal
