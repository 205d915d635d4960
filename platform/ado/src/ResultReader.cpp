/*
 * Buffers a statement's rows as tagged bytes in blocks and turns each block into record buffers,
 * on a second thread for a result that fills its first block and on the calling thread otherwise.
 * Add writes into current_; HandOver queues a full block under mu_ and takes a spare one back;
 * Work decodes the queued blocks front first and returns them as spares; Finish queues or decodes
 * the last block and joins. One thread decodes the blocks in the order they were queued, so the
 * rows keep the statement's order.
 */
#include "ResultReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "cp936.h"

namespace {

enum Tag : char { kNull, kInteger, kFloat, kText, kBlob };

// A text value that takes the string over: the result's texts are moved in, never copied.
Variant TextValue(std::string text) {
    // Built with an empty text first, then the text is moved in, so the converted string is not
    // copied again.
    Variant v{AnsiString()};
    // v is no constant: its text may be written through the reference it lends.
    const_cast<AnsiString&>(v.Text()) = AnsiString(std::move(text));
    return v;
}

}  // namespace

ResultReader::ResultReader(int columns, std::vector<TRecordBuffer>& rows)
    : columns_(columns), rows_(rows), current_(NewBlock()) {}

ResultReader::~ResultReader() { Stop(); }

void ResultReader::Stop() {
    // No thread was started: nothing is queued, and rows still in current_ are dropped with the
    // reader.
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.clear();  // the rows are not wanted any more
        done_ = true;
    }
    cv_.notify_one();
    worker_.join();
}

char* ResultReader::Block::Room(size_t n) {
    // Growth at least doubles: with capacity 263168 and 263000 used, 500 more bytes grow it to
    // 526336.
    if (capacity - used < n) {
        size_t grown = std::max(capacity * 2, used + n);
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (used) std::memcpy(bigger.get(), bytes.get(), used);
        bytes = std::move(bigger);
        capacity = grown;
    }
    return bytes.get() + used;
}

std::unique_ptr<ResultReader::Block> ResultReader::NewBlock() {
    auto b = std::make_unique<Block>();
    // Leaves 1024 bytes beyond the largest hand-over limit for the row that crosses it; a larger
    // cell still grows the block.
    b->Room(kBlockBytes + 1024);
    return b;
}

void ResultReader::Add(sqlite3_stmt* st) {
    Block& b = *current_;
    for (int i = 0; i < columns_; ++i) {
        int type = sqlite3_column_type(st, i);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            // A number takes 9 bytes: the tag and the 8 raw bytes of the int64 or the double.
            char* o = b.Room(9);
            *o = type == SQLITE_INTEGER ? kInteger : kFloat;
            if (type == SQLITE_INTEGER) {
                int64_t v = sqlite3_column_int64(st, i);
                std::memcpy(o + 1, &v, 8);
            } else {
                double v = sqlite3_column_double(st, i);
                std::memcpy(o + 1, &v, 8);
            }
            b.used += 9;
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i)) : sqlite3_column_blob(st, i);
            // A text or blob takes 5 + n bytes: the tag, a 4-byte length and the bytes, so a
            // 3-byte text takes 8; a null pointer counts as length 0.
            uint32_t n = p ? static_cast<uint32_t>(sqlite3_column_bytes(st, i)) : 0;
            char* o = b.Room(5 + size_t{n});
            *o = type == SQLITE_TEXT ? kText : kBlob;
            std::memcpy(o + 1, &n, 4);
            if (n) std::memcpy(o + 5, p, n);
            b.used += 5 + size_t{n};
        } else {
            *b.Room(1) = kNull;
            b.used += 1;
        }
    }
    ++b.rows;
    // Checked only after a whole row, so every block handed over holds complete rows for Decode.
    if (b.used >= limit_) HandOver();
}

void ResultReader::HandOver() {
    limit_ = kBlockBytes;
    if (!worker_.joinable() && !inline_) {
        try {
            worker_ = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            // When the thread cannot be created, every block from now on is decoded here and its
            // memory reused at once.
            inline_ = true;
        }
    }
    if (inline_) {
        Decode(*current_);
        current_->used = current_->rows = 0;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.push_back(std::move(current_));
        // Reuses a block the worker is done with; otherwise a new one is made below, outside the
        // lock.
        if (!spare_.empty()) {
            current_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    cv_.notify_one();
    if (!current_) current_ = NewBlock();
}

void ResultReader::Work() {
    try {
        std::unique_ptr<Block> b;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mu_);
                if (b) {
                    b->used = b->rows = 0;
                    spare_.push_back(std::move(b));
                }
                cv_.wait(lock, [this] { return !queue_.empty() || done_; });
                // Returns only once done_ is set and every queued block has been decoded.
                if (queue_.empty()) return;
                b = std::move(queue_.front());
                queue_.pop_front();
            }
            Decode(*b);
        }
    } catch (...) {
        // The failure is kept for Finish to rethrow; the queued blocks are dropped and the thread
        // ends.
        std::lock_guard<std::mutex> lock(mu_);
        failure_ = std::current_exception();
        queue_.clear();
    }
}

void ResultReader::Finish() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            // The last, possibly part-filled block is queued last so its rows follow all others;
            // current_ then gets a fresh block because the moved one belongs to the queue.
            queue_.push_back(std::move(current_));
            done_ = true;
        }
        cv_.notify_one();
        worker_.join();
        current_ = NewBlock();
        if (failure_) std::rethrow_exception(failure_);
    } else {
        Decode(*current_);
        current_->used = current_->rows = 0;
    }
}

void ResultReader::Decode(const Block& b) {
    const char* p = b.bytes.get();
    for (size_t k = 0; k < b.rows; ++k) {
        TRecordBuffer r;
        r.reserve(static_cast<size_t>(columns_));
        for (int i = 0; i < columns_; ++i) {
            // Each cell is read in the order and layout Add wrote it; memcpy reads the numbers
            // because they sit at any byte offset.
            char tag = *p++;
            switch (tag) {
                case kInteger: {
                    int64_t v;
                    std::memcpy(&v, p, sizeof v);
                    p += sizeof v;
                    r.emplace_back(static_cast<long long>(v));
                    break;
                }
                case kFloat: {
                    double v;
                    std::memcpy(&v, p, sizeof v);
                    p += sizeof v;
                    r.emplace_back(v);
                    break;
                }
                case kText:
                case kBlob: {
                    uint32_t n;
                    std::memcpy(&n, p, sizeof n);
                    p += sizeof n;
                    std::string_view bytes(p, n);
                    p += n;
                    // The engine's UTF-8 as code page 936: what the code page lacks becomes "?" per byte.
                    r.push_back(TextValue(tag == kText ? utf8_to_cp936(bytes) : std::string(bytes)));
                    break;
                }
                // kNull, the only other tag Add writes, becomes a null value.
                default: r.push_back(Variant::Null()); break;
            }
        }
        rows_.push_back(std::move(r));
    }
}
