/*
 * Keeps a growing run of bytes with its front in a temporary file and its tail in memory. Text
 * goes into buffer(), and append() then moves it to the file once 4 MB have gathered. readAt()
 * treats both pieces as one, so reading needs no final flush.
 */
#include "RowSpill.h"

#include <algorithm>
#include <cstring>

#include <QDir>

#include "XmlUtil.h"

namespace xlsx::detail {

namespace {
// Large enough that the file sees few writes, small against the rows of a long sheet.
constexpr size_t kBufferBytes = size_t(4) << 20;
} // namespace

RowSpill::RowSpill() : file_(QDir::tempPath() + QStringLiteral("/bukhton-rows-XXXXXX")) {
    if (!file_.open())
        fail(
            QStringLiteral("Не удалось создать временный файл для строк листа: %1").arg(file_.errorString()));
    buffer_.reserve(kBufferBytes + 4096);
}

void RowSpill::append() {
    if (buffer_.size() >= kBufferBytes) flush();
}

void RowSpill::flush() {
    if (buffer_.empty()) return;
    // Seeks each time because readAt() moves the same file position.
    if (!file_.seek(written_) ||
        file_.write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size()))
        fail(QStringLiteral("Не удалось записать временный файл строк листа: %1").arg(file_.errorString()));
    written_ += qint64(buffer_.size());
    buffer_.clear();
}

qint64 RowSpill::readAt(qint64 pos, char* out, qint64 n) {
    qint64 done = 0;
    if (pos < written_) {
        if (!file_.seek(pos)) return -1;
        const qint64 got = file_.read(out, std::min(n, written_ - pos));
        if (got < 0) return -1;
        done = got;
        // Stops at a short file read: buffer bytes copied now would land too early in `out`.
        if (done < n && pos + done < written_) return done;
    }
    const qint64 inBuffer = pos + done - written_;
    if (done < n && inBuffer >= 0 && inBuffer < qint64(buffer_.size())) {
        const qint64 take = std::min(n - done, qint64(buffer_.size()) - inBuffer);
        std::memcpy(out + done, buffer_.data() + inBuffer, size_t(take));
        done += take;
    }
    return done;
}

} // namespace xlsx::detail
