// Reads a statement's rows into the client-side result. The cells are copied out of the engine as
// each row is stepped to (a tag byte, then 8 bytes of a number, or the length and bytes of a text or
// a blob) into blocks; once a result fills its first block, a second thread turns the blocks into the
// result's rows (texts from UTF-8 into code page 936) while the engine steps on, so the conversion and
// the rows' allocations run beside the engine's own work. A small result is turned into rows on the
// calling thread at the end.
#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TDataSet.h"
#include "sqlcipher.h"

class ResultReader {
public:
    // Rows go to `rows`, which only the reader touches until Finish returns.
    ResultReader(int columns, std::vector<TRecordBuffer>& rows);
    // Stops the second thread; after a failed read (no Finish) the rows are a first part of the result.
    ~ResultReader();
    ResultReader(const ResultReader&) = delete;
    ResultReader& operator=(const ResultReader&) = delete;

    // Copies the current row of the statement.
    void Add(sqlite3_stmt* st);
    // Every row is in `rows` when it returns; rethrows a failure of the second thread.
    void Finish();

    // Bytes of cells a block holds before it is handed over: the first block is small, so the second
    // thread starts early; the later ones are larger, so it is woken less often.
    static constexpr size_t kFirstBlockBytes = 64 * 1024;
    static constexpr size_t kBlockBytes = 256 * 1024;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0, used = 0, rows = 0;
        // Room for n more bytes; the position to write them at.
        char* Room(size_t n);
    };
    static std::unique_ptr<Block> NewBlock();
    void HandOver();
    void Decode(const Block& b);
    void Work();
    void Stop();

    const int columns_;
    std::vector<TRecordBuffer>& rows_;
    std::unique_ptr<Block> current_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Block>> queue_;  // full blocks the second thread has not taken yet
    std::vector<std::unique_ptr<Block>> spare_;  // blocks it is done with, to be filled again
    bool done_ = false;                         // no more blocks will come
    std::exception_ptr failure_;
    std::thread worker_;
    size_t limit_ = kFirstBlockBytes;  // the size at which the current block is handed over
    bool inline_ = false;  // the second thread could not be started: blocks are turned into rows here
};
