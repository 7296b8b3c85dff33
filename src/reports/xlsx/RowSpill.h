#pragma once

#include <string>
#include <string_view>

#include <QTemporaryFile>

namespace xlsx::detail {

// The XML of sheet rows that are written for good, kept in a temporary file instead of memory, so
// that a sheet of a million rows costs the memory of the rows not yet handed over. The file goes
// with the object.
class RowSpill {
public:
    RowSpill();
    RowSpill(const RowSpill&) = delete;
    RowSpill& operator=(const RowSpill&) = delete;

    // The buffer of XML still to be appended; append() moves a large one into the file.
    std::string& buffer() { return buffer_; }
    void append();
    qint64 size() const { return written_ + qint64(buffer_.size()); }

    // Copies up to `n` bytes from `pos` on into `out`; the count copied, -1 on a read error.
    qint64 readAt(qint64 pos, char* out, qint64 n);
    QString errorString() const { return file_.errorString(); }

private:
    void flush();
    QTemporaryFile file_;
    std::string buffer_;
    qint64 written_ = 0;
};

} // namespace xlsx::detail
