#include "StatementText.h"

#include <QIODevice>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

#include "DbError.h"

namespace {

QStringDecoder codePageDecoder(const char* name) {
    QStringDecoder decoder(name);
    if (!decoder.isValid())
        throw AppError(QStringLiteral("Кодировка %1 не поддерживается этой сборкой программы.")
                           .arg(QLatin1String(name)));
    return decoder;
}

QByteArray encoded(const char* codePageName, const QString& text) {
    QStringEncoder encoder(codePageName);
    return encoder.isValid() ? QByteArray(encoder(text)) : QByteArray();
}

// What a "Кодировка=" line written in the code page `keyCodePage` names.
const char* namedBy(const char* keyCodePage, const QByteArray& value, bool valueLong) {
    const QByteArray v = value.trimmed().toLower();
    if (!valueLong && v == "dos") return "IBM866";
    if (!valueLong && v == "windows") return "windows-1251";
    return keyCodePage;
}

constexpr const char* kKeyCodePages[2] = {"windows-1251", "IBM866"};
constexpr qsizetype kValueHead = 64; // a longer value names no code page

bool isBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The length of the UTF-8 sequence a lead byte starts and the range of its second byte; 0 for a byte
// that starts none.
int sequenceLength(unsigned char c, unsigned char* lo, unsigned char* hi) {
    *lo = 0x80;
    *hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) {
        if (c == 0xE0) *lo = 0xA0;
        if (c == 0xED) *hi = 0x9F;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (c == 0xF0) *lo = 0x90;
        if (c == 0xF4) *hi = 0x8F;
        return 4;
    }
    return 0;
}

// Whether the input a decoder was given so far ended inside a character.
struct DecoderState : QStringDecoder {
    static bool inside(const QStringDecoder& d) { return (d.*(&DecoderState::state)).remainingChars > 0; }
};

} // namespace

EncodingScan::EncodingScan() {
    const QString key = QStringLiteral("Кодировка=");
    for (int k = 0; k < 2; ++k)
        keys_[size_t(k)] = encoded(kKeyCodePages[k], key);
}

void EncodingScan::feed(QByteArrayView bytes) {
    if (head_.size() < 4)
        head_ += bytes.first(std::min<qsizetype>(4 - head_.size(), bytes.size())).toByteArray();
    scanUtf8(bytes);
    scanLines(bytes);
    offset_ += bytes.size();
}

// Counts well-formed UTF-8 sequences of two to four bytes and bytes that start no well-formed
// sequence, noting the offset of the first such byte; a sequence cut by the end of the piece waits
// for the next.
void EncodingScan::scanUtf8(QByteArrayView piece) {
    QByteArray joined;
    QByteArrayView bytes = piece;
    qsizetype base = offset_;
    if (!carry_.isEmpty()) {
        joined = carry_ + piece.toByteArray();
        bytes = joined;
        base -= carry_.size();
        carry_.clear();
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        unsigned char lo = 0, hi = 0;
        const int len = sequenceLength(c, &lo, &hi);
        const qsizetype have = std::min<qsizetype>(len, n - i);
        bool ok = len > 0 && (have < 2 || (b[i + 1] >= lo && b[i + 1] <= hi));
        for (qsizetype k = 2; ok && k < have; ++k)
            ok = b[i + k] >= 0x80 && b[i + k] <= 0xBF;
        if (ok && have < len) {
            carry_ = QByteArray(bytes.data() + i, n - i);
            break;
        }
        if (ok) {
            ++valid_;
            i += len;
        } else {
            if (firstBad_ < 0) {
                firstBad_ = base + i;
                // A byte carried from the last piece follows its last line end.
                if (firstBad_ < offset_) badLine_ = lines_;
            }
            ++invalid_;
            ++i;
        }
    }
}

// Counts line ends (CRLF, LF and CR each one) up to the first damaged byte and finds the first line of
// each code page that starts, blanks aside, with "Кодировка=".
void EncodingScan::scanLines(QByteArrayView bytes) {
    const qsizetype keySize = keys_[0].size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u <= 0xAF)
            ++cp866Letters_;
        else if ((u >= 0xC0 && u <= 0xDF) || u >= 0xF0)
            ++cp1251Letters_;
        if (offset_ + i == firstBad_) badLine_ = lines_;
        if (c == '\n' || c == '\r') {
            if (c == '\r' || !lastWasCr_) ++lines_;
            lastWasCr_ = c == '\r';
            if (at_ == At::Value) keyLineEnded();
            at_ = At::LineStart;
            continue;
        }
        lastWasCr_ = false;
        switch (at_) {
        case At::LineStart:
            if (c == ' ' || c == '\t') break;
            lineHead_.clear();
            at_ = At::Head;
            [[fallthrough]];
        case At::Head:
            lineHead_ += c;
            if (lineHead_.size() < keySize) break;
            keyIndex_ = lineHead_ == keys_[0] ? 0 : lineHead_ == keys_[1] ? 1 : -1;
            at_ = keyIndex_ >= 0 && !named_[size_t(keyIndex_)] ? At::Value : At::Rest;
            value_.clear();
            valueLong_ = false;
            break;
        case At::Value:
            if (value_.isEmpty() && isBlankByte(c)) break;
            if (value_.size() < kValueHead)
                value_ += c;
            else if (!isBlankByte(c))
                valueLong_ = true;
            break;
        case At::Rest:
            break;
        }
    }
}

void EncodingScan::keyLineEnded() {
    named_[size_t(keyIndex_)] = namedBy(kKeyCodePages[keyIndex_], value_, valueLong_);
}

bool EncodingScan::settled() const {
    // UTF-8 is checked to its last byte, with a byte-order mark or without.
    if (head_.size() >= 4) {
        const auto bom = QStringConverter::encodingForData(head_);
        if (bom && *bom != QStringConverter::Utf8) return true;
    }
    // Text in a code page that names itself as such.
    return invalid_ > 0 && named_[0];
}

StatementEncoding EncodingScan::result() const {
    StatementEncoding e;
    // A sequence cut by the end of the file: its bytes are damaged one by one.
    const qsizetype invalid = invalid_ + carry_.size();
    const auto markDamaged = [&] {
        e.damagedAt = firstBad_ >= 0 ? firstBad_ : offset_ - carry_.size();
        e.damagedLine = firstBad_ >= 0 ? badLine_ : lines_;
    };
    if (const auto bom = QStringConverter::encodingForData(head_)) {
        e.unicode = *bom;
        if (*bom == QStringConverter::Utf8 && invalid > 0) markDamaged();
        return e;
    }
    if (invalid == 0) {
        e.unicode = QStringConverter::Utf8;
        return e;
    }
    std::array<const char*, 2> named = named_;
    if (at_ == At::Value && !named[size_t(keyIndex_)])
        named[size_t(keyIndex_)] = namedBy(kKeyCodePages[keyIndex_], value_, valueLong_);
    if (const char* codePage = named[0] ? named[0] : named[1]) {
        e.codePage = codePage;
        return e;
    }
    // Text in an 8-bit code page hardly ever forms a UTF-8 sequence; a file where nearly all of them
    // are well formed is UTF-8 damaged in a few places (a stray byte, a cut inside a letter).
    constexpr qsizetype kValidPerDamaged = 10;
    if (valid_ >= kValidPerDamaged * invalid) {
        e.unicode = QStringConverter::Utf8;
        markDamaged();
        return e;
    }
    // Russian text in code page 866 puts most of its letters where Windows-1251 has signs, and the
    // other way round.
    e.codePage = cp866Letters_ > cp1251Letters_ ? kKeyCodePages[1] : kKeyCodePages[0];
    return e;
}

QStringDecoder StatementEncoding::decoder() const {
    return unicode ? QStringDecoder(*unicode) : codePageDecoder(codePage);
}

const std::array<char16_t, 256>* StatementEncoding::byteTable() const {
    if (!codePage) return nullptr;
    // Built once per code page from its own decoder, so both read every byte alike.
    struct Table {
        std::array<char16_t, 256> chars{};
        bool oneByte = false;
    };
    static const auto make = [](const char* name) {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QStringDecoder decoder(name);
        Table t;
        if (!decoder.isValid()) return t;
        const QString text = decoder(all);
        t.oneByte = text.size() == 256 && !DecoderState::inside(decoder);
        for (int b = 0; t.oneByte && b < 256; ++b)
            t.chars[size_t(b)] = text.at(b).unicode();
        return t;
    };
    static const Table tables[2] = {make(kKeyCodePages[0]), make(kKeyCodePages[1])};
    for (int k = 0; k < 2; ++k)
        if (qstrcmp(codePage, kKeyCodePages[k]) == 0) return tables[k].oneByte ? &tables[k].chars : nullptr;
    return nullptr;
}

QString decodeStatementText(const QByteArray& bytes, qsizetype* damagedAt) {
    EncodingScan scan;
    scan.feed(bytes);
    const StatementEncoding e = scan.result();
    if (damagedAt) *damagedAt = e.damagedAt < 0 ? -1 : QString::fromUtf8(bytes.first(e.damagedAt)).size();
    QStringDecoder decoder = e.decoder();
    return decoder(bytes);
}

StatementLines::StatementLines(QIODevice& device, QStringDecoder decoder, std::function<void(qint64)> onRead)
    : device_(device), decoder_(std::move(decoder)), onRead_(std::move(onRead)) {}

StatementLines::StatementLines(QIODevice& device, const StatementEncoding& encoding,
                               std::function<void(qint64)> onRead)
    : device_(device), table_(encoding.byteTable()), onRead_(std::move(onRead)) {
    if (!table_) decoder_ = encoding.decoder();
}

void StatementLines::fill() {
    if (pos_ > 0) {
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    constexpr qint64 kPiece = 1 << 20;
    const QByteArray bytes = device_.read(kPiece);
    if (bytes.isEmpty()) {
        eof_ = true;
        // A character cut by the end of the file reads as one that cannot be read, as in a whole decode.
        if (DecoderState::inside(decoder_)) buf_ += QChar(QChar::ReplacementCharacter);
        return;
    }
    if (onRead_) onRead_(bytes.size());
    if (!table_) {
        buf_ += decoder_.decode(bytes);
        return;
    }
    const qsizetype at = buf_.size();
    buf_.resize(at + bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(buf_.data()) + at;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = (*table_)[in[i]];
}

bool StatementLines::endsLine(qsizetype at) {
    const bool lf =
        buf_.at(at) == QLatin1Char('\n') || (at + 1 < buf_.size() && buf_.at(at + 1) == QLatin1Char('\n'));
    if (ends_ == Ends::Unknown) ends_ = lf ? Ends::Lf : Ends::Cr;
    if (lf || ends_ == Ends::Cr) return true;
    buf_[at] = QLatin1Char(' ');
    return false;
}

qsizetype StatementLines::skipBlanks(qsizetype rel, int* ends, qsizetype* afterLastEnd) {
    *ends = 0;
    *afterLastEnd = rel;
    for (qsizetype k = rel;;) {
        if (pos_ + k >= buf_.size()) {
            if (eof_) return -1;
            fill();
            continue;
        }
        const QChar c = buf_.at(pos_ + k);
        if (c == QLatin1Char('\r') && pos_ + k + 1 >= buf_.size() && !eof_) {
            fill(); // a CR at the end of a piece may begin a CRLF
            continue;
        }
        if ((c == QLatin1Char('\n') || c == QLatin1Char('\r')) && endsLine(pos_ + k)) {
            const bool crlf = c == QLatin1Char('\r') && pos_ + k + 1 < buf_.size() &&
                              buf_.at(pos_ + k + 1) == QLatin1Char('\n');
            k += crlf ? 2 : 1;
            ++*ends;
            *afterLastEnd = k;
            continue;
        }
        if (!isBlank(c)) return k;
        ++k;
    }
}

bool StatementLines::next(QStringView* line) {
    if (!started_) {
        started_ = true;
        int ends = 0;
        qsizetype after = 0;
        const qsizetype first = skipBlanks(0, &ends, &after);
        lineNo_ = ends;
        if (first < 0)
            done_ = true;
        else
            pos_ += first;
    }
    if (blankLines_ > 0) {
        --blankLines_;
        ++lineNo_;
        *line = QStringView();
        return true;
    }
    if (done_) return false;

    // The end of this line, from pos_; -1 when the text ends first.
    qsizetype end = -1;
    for (qsizetype from = 0;;) {
        const char16_t* d = reinterpret_cast<const char16_t*>(buf_.constData()) + pos_;
        const qsizetype n = buf_.size() - pos_;
        qsizetype i = from;
        for (; i < n; ++i) {
            if (d[i] != u'\n' && d[i] != u'\r') continue;
            if (d[i] == u'\r' && i + 1 >= n && !eof_) break; // a CR at the end of a piece may begin a CRLF
            if (endsLine(pos_ + i)) {
                end = i;
                break;
            }
        }
        if (end >= 0 || eof_) break;
        from = i;
        fill();
    }
    ++lineNo_;
    const auto trimmedEnd = [](QStringView v) {
        while (!v.isEmpty() && isBlank(v.back()))
            v.chop(1);
        return v;
    };
    if (end < 0) {
        done_ = true;
        *line = trimmedEnd(QStringView(buf_).sliced(pos_));
        pos_ = buf_.size();
        return true;
    }
    const bool crlf = buf_.at(pos_ + end) == QLatin1Char('\r') && pos_ + end + 1 < buf_.size() &&
                      buf_.at(pos_ + end + 1) == QLatin1Char('\n');
    int ends = 0;
    qsizetype after = 0;
    // Blank lines up to the next text, or the blanks that end the file.
    if (skipBlanks(end + (crlf ? 2 : 1), &ends, &after) < 0) {
        done_ = true;
        *line = trimmedEnd(QStringView(buf_).sliced(pos_, end));
        return true;
    }
    *line = QStringView(buf_).sliced(pos_, end);
    blankLines_ = ends;
    pos_ += after;
    return true;
}

QDate statementDate(QStringView text) {
    const QStringView t = trimmedBlanks(text);
    std::array<int, 3> value{}, width{};
    size_t part = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('.')) {
            if (++part > 2) return {};
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || width[part] == 4) return {};
        value[part] = value[part] * 10 + (c.unicode() - u'0');
        ++width[part];
    }
    if (part != 2 || width[0] < 1 || width[0] > 2 || width[1] < 1 || width[1] > 2) return {};
    int year = value[2];
    if (width[2] == 2)
        year += 2000;
    else if (width[2] != 4 || year < 1000)
        return {};
    return QDate(year, value[1], value[0]);
}

QString unreadableMessage(const QString& what) {
    return what + QStringLiteral("\r\nФайл не загружен.");
}

QString messageValue(QStringView value) {
    constexpr qsizetype kMaxChars = 40;
    if (value.size() <= kMaxChars) return value.toString();
    return value.first(kMaxChars).toString() + QChar(0x2026);
}

QString amountFault(QStringView summ, QStringView asWritten) {
    // Made only for a message: most amounts can be booked.
    const auto quoted = [asWritten] {
        return QStringLiteral("«") + messageValue(asWritten) + QStringLiteral("»");
    };
    qsizetype i = 0;
    const qsizetype n = summ.size();
    const bool negative = i < n && summ.at(i) == QLatin1Char('-');
    if (i < n && (negative || summ.at(i) == QLatin1Char('+'))) ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && summ.at(i) >= QLatin1Char('0') && summ.at(i) <= QLatin1Char('9'))
            ++i;
        return summ.sliced(from, i - from);
    };
    QStringView whole = digits(), fraction;
    bool readable = !whole.isEmpty();
    if (readable && i < n && summ.at(i) == QLatin1Char('.')) {
        ++i;
        fraction = digits();
        readable = !fraction.isEmpty();
    }
    if (!readable || i != n)
        return QStringLiteral("не удалось прочитать сумму ") + quoted() + QStringLiteral(".");

    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    // Zeros after the kopecks change nothing.
    while (fraction.size() > 2 && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    if (fraction.size() > 2)
        return QStringLiteral("в сумме ") + quoted() +
               QStringLiteral(" больше двух знаков после точки или запятой: копейки пишутся двумя знаками.");
    const bool zero = whole.isEmpty() && fraction.count(QLatin1Char('0')) == fraction.size();
    if (negative || zero)
        return QStringLiteral("сумма ") + quoted() +
               QStringLiteral(" не больше нуля, а в книгу записываются только суммы больше нуля.");
    constexpr qsizetype kMaxWholeDigits = 9; // 999 999 999.99
    if (whole.size() > kMaxWholeDigits)
        return QStringLiteral("сумма ") + quoted() +
               QStringLiteral(" больше 999 999 999,99 — такой суммы в книге быть не может.");
    return QString();
}
