/*
 * Unpacks an XLSX archive into a map from part name to bytes, packs parts back into an archive,
 * and converts the relationship and content type parts between XML and structs. Part names in
 * memory carry no leading slash, and that shared form lets readZip(), resolveTarget() and
 * findPart() work together. Relationship targets become full part names on reading and relative
 * paths again on writing. Errors go through fail(), and the code after such a call relies on it
 * not returning.
 */
#include "Package.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include <QStringList>
#include <QUrl>

#include <zip.h>

#include "RowSpill.h"
#include "XmlUtil.h"

namespace xlsx::detail {

namespace {

QString zipErrorText(zip_error_t* err) {
    return QString::fromUtf8(zip_error_strerror(err));
}

QString zipErrorText(zip_t* za) {
    return QString::fromUtf8(zip_strerror(za));
}

// Discards instead of closing: the archive is opened only for reading, so there is nothing to
// write back.
struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};

// A part whose rows wait in a temporary file: read as data[0, spillAt), the file, data[spillAt, end).
struct SpilledPart {
    std::string_view data;
    RowSpill* spill;
    size_t spillAt;
    qint64 pos = 0;
    zip_error_t error;

    qint64 size() const { return qint64(data.size()) + spill->size(); }

    // Fills as much of `out` as it can, so one call may cross from the head into the rows and on
    // into the tail. With 100 bytes of data, spillAt 60 and 1000 bytes of rows, positions 0-59
    // come from data, 60-1059 from the spill and 1060-1099 from data again. Returns 0 at the end.
    zip_int64_t read(char* out, qint64 n) {
        const qint64 head = qint64(spillAt), rows = spill->size();
        qint64 done = 0;
        while (done < n && pos < size()) {
            qint64 got;
            if (pos < head) {
                got = std::min(n - done, head - pos);
                std::memcpy(out + done, data.data() + pos, size_t(got));
            } else if (pos < head + rows) {
                got = spill->readAt(pos - head, out + done, std::min(n - done, head + rows - pos));
                // A short read is fine, the loop asks again. Zero bytes inside the rows counts as
                // an error too, since otherwise pos would stand still and the loop would never
                // end.
                if (got <= 0) {
                    zip_error_set(&error, ZIP_ER_READ, 0);
                    return -1;
                }
            } else {
                // Takes the rows out of the position to get back to an offset in data: 1060 less
                // 1000 rows bytes is 60, the first byte after the insertion point.
                const qint64 at = pos - rows;
                got = std::min(n - done, qint64(data.size()) - at);
                std::memcpy(out + done, data.data() + at, size_t(got));
            }
            done += got;
            pos += got;
        }
        return done;
    }
};

// libzip drives this as it packs the part; `state` is the SpilledPart made in itemSource(). A
// negative result sends libzip back with ZIP_SOURCE_ERROR to fetch the reason from part->error.
zip_int64_t spilledPartCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* part = static_cast<SpilledPart*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Rewinds, so that a source opened a second time delivers the part from its first byte.
        part->pos = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return part->read(static_cast<char*>(data), qint64(len));
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // The size is worked out from the spill at the moment of the call, so the spill must not
        // grow while the archive is being packed, or the announced size and the bytes read would
        // differ.
        st->size = zip_uint64_t(part->size());
        st->mtime = time(nullptr);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, len);
    case ZIP_SOURCE_FREE:
        // Ends the life of the SpilledPart only; the data and the RowSpill it points to belong to
        // the caller.
        zip_error_fini(&part->error);
        delete part;
        return 0;
    // Seeking is not listed, so libzip reads the part strictly from front to back, which is all
    // that read() supports.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Neither branch copies the part: the last argument 0 tells libzip not to free the buffer. The
// bytes and the spill must therefore stay alive and unchanged until zip_close() has run.
zip_source_t* itemSource(zip_t* za, const ZipItem& item) {
    if (!item.spill) return zip_source_buffer(za, item.data.data(), item.data.size(), 0);
    auto* part = new SpilledPart{item.data, item.spill, item.spillAt, 0, {}};
    zip_error_init(&part->error);
    zip_source_t* s = zip_source_function(za, spilledPartCallback, part);
    // Without a source there will be no ZIP_SOURCE_FREE call, so the part is released here.
    if (!s) {
        zip_error_fini(&part->error);
        delete part;
    }
    return s;
}

} // namespace

// Returns the whole archive unpacked in memory. When two entries end up with the same name, the
// later one replaces the earlier.
PartMap readZip(const QByteArray& bytes, const QString& file) {
    auto notWorkbook = [&](const QString& reason) {
        fail(QStringLiteral("Файл \"%1\" не является книгой XLSX: %2").arg(displayName(file), reason));
    };
    // libzip takes no bytes at all for an empty archive.
    if (bytes.isEmpty()) notWorkbook(QStringLiteral("файл пуст"));
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    if (!src) {
        const QString text = zipErrorText(&err);
        zip_error_fini(&err);
        notWorkbook(text);
    }
    zip_t* raw = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!raw) {
        // A failed open leaves the source with the caller, whereas a successful one hands it to
        // the archive.
        zip_source_free(src);
        const QString text = zipErrorText(&err);
        zip_error_fini(&err);
        notWorkbook(text);
    }
    zip_error_fini(&err);
    std::unique_ptr<zip_t, ZipCloser> za(raw);

    PartMap parts;
    zip_uint64_t unpacked = 0;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0) notWorkbook(zipErrorText(za.get()));
        QString name = QString::fromUtf8(st.name);
        // Folder entries end in a slash and hold no data.
        if (name.endsWith(u'/')) continue;
        while (name.startsWith(u'/'))
            name.remove(0, 1);
        // A template is a few hundred kilobytes; a part that would unpack to more than these is refused
        // before it is read, so a crafted file cannot fill the memory.
        constexpr zip_uint64_t kMaxPart = zip_uint64_t(50) << 20;
        constexpr zip_uint64_t kMaxTotal = zip_uint64_t(200) << 20;
        // The limits are 52,428,800 bytes for a part and 209,715,200 for all of them; a size
        // exactly at a limit still passes. Checking the part first also keeps the running sum far
        // from overflow.
        if (st.size > kMaxPart) notWorkbook(QStringLiteral("часть %1 больше 50 МБ").arg(name));
        unpacked += st.size;
        if (unpacked > kMaxTotal) notWorkbook(QStringLiteral("части книги вместе больше 200 МБ"));
        zip_file_t* f = zip_fopen_index(za.get(), zip_uint64_t(i), 0);
        if (!f) notWorkbook(QStringLiteral("%1: %2").arg(name, zipErrorText(za.get())));
        // The buffer has the size announced in the archive's directory, and zip_fread() is asked
        // for no more than that, so a stream that unpacks to more cannot run past it.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        // The error belongs to the open entry, so its text is copied before zip_fclose() destroys
        // it.
        const QString readError =
            got < 0 ? QString::fromUtf8(zip_error_strerror(zip_file_get_error(f))) : QString();
        zip_fclose(f);
        // A short read is refused because the rest of the uninitialized buffer would hold garbage.
        if (got != zip_int64_t(st.size))
            notWorkbook(QStringLiteral("%1: %2").arg(
                name, readError.isEmpty() ? QStringLiteral("часть обрезана") : readError));
        parts[name] = data;
    }
    return parts;
}

// Builds the archive in a memory source, then reads it back in pieces of up to 1 MB. The sink gets
// nothing until packing has succeeded, but a read error later on can come after some pieces were
// delivered.
void writeZip(const std::vector<ZipItem>& items, const QString& file,
              const std::function<void(const char*, qint64)>& sink) {
    auto cannot = [&](const QString& reason) {
        fail(QStringLiteral("Не удалось собрать книгу \"%1\": %2").arg(displayName(file), reason));
    };
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
    if (!za) {
        if (src) zip_source_free(src);
        const QString text = zipErrorText(&err);
        zip_error_fini(&err);
        cannot(text);
    }
    zip_error_fini(&err);
    // Closing or discarding the archive drops its reference to the source. This extra one keeps
    // the packed bytes alive to be read afterwards, and `keep` gives it up on leaving the
    // function.
    zip_source_keep(src);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);

    for (const ZipItem& item : items) {
        zip_source_t* s = itemSource(za, item);
        const QByteArray name = item.name.toUtf8();
        // Only registers the source; its bytes are read in zip_close(). Without the overwrite flag
        // a name that is already in the archive is an error, so item names must be unique.
        const zip_int64_t idx = s ? zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // The archive takes over a source only when adding succeeds, so a refused one is freed
            // here.
            if (s) zip_source_free(s);
            // The message lives in the archive, so it is copied before the discard.
            const QString text = zipErrorText(za);
            zip_discard(za);
            cannot(text);
        }
        // Level 1 packs the repetitive sheet XML nearly as small as the usual 6 in a fraction of
        // the time, which is most of a small book's cost.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
    }
    // Reading the parts, the spilled rows among them, and compressing them happens here, so their
    // errors surface at this point. A failed close leaves the archive open, hence the discard.
    if (zip_close(za) != 0) {
        const QString text = zipErrorText(za);
        zip_discard(za);
        cannot(text);
    }

    if (zip_source_open(src) != 0) cannot(zipErrorText(zip_source_error(src)));
    QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_source_read(src, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0) {
            const QString text = zipErrorText(zip_source_error(src));
            zip_source_close(src);
            cannot(text);
        }
        if (got == 0) break;
        // The chunk is reused on the next turn, so the sink must consume or copy the bytes before
        // it returns.
        sink(chunk.constData(), got);
    }
    zip_source_close(src);
}

// Without a slash lastIndexOf() gives -1, so the length is 0 and a part at the root has the folder
// "".
QString partFolder(const QString& part) {
    return part.left(part.lastIndexOf(u'/') + 1);
}

QString relsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Turns a target as written in the XML into a part name. For the owner "xl/worksheets/sheet1.xml",
// "../media/image1.png" gives "xl/media/image1.png", while "/xl/styles.xml" counts from the
// package root and gives "xl/styles.xml".
QString resolveTarget(const QString& owner, const QString& target) {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(u'\\', u'/');
    const QString path = t.startsWith(u'/') ? t.mid(1) : partFolder(owner) + t;
    QStringList out;
    for (const QString& seg : path.split(u'/')) {
        if (seg.isEmpty() || seg == u".") continue;
        if (seg == u"..") {
            // A ".." above the root is dropped, so the result never leaves the package.
            if (!out.isEmpty()) out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(u'/');
}

// The reverse of resolveTarget(). From "xl/worksheets/sheet1.xml" to "xl/drawings/drawing1.xml"
// one folder is common, so one "../" leads to "../drawings/drawing1.xml". With an empty owner the
// whole path is kept.
QString relativeTarget(const QString& owner, const QString& part) {
    const QStringList from = partFolder(owner).split(u'/', Qt::SkipEmptyParts);
    const QStringList to = part.split(u'/');
    qsizetype common = 0;
    // Stops before the last segment of `to`, since that is the file name and must stay in the
    // result.
    while (common < from.size() && common < to.size() - 1 && from[common] == to[common])
        ++common;
    QString rel;
    for (qsizetype i = common; i < from.size(); ++i)
        rel += QStringLiteral("../");
    rel += QStringList(to.mid(common)).join(u'/');
    // Escapes what a URI may not hold, such as a space as %20, and leaves the slashes;
    // resolveTarget() decodes it again.
    return QString::fromUtf8(QUrl::toPercentEncoding(rel, "/!$&'()*+,;=:@"));
}

std::vector<Rel> parseRels(const QByteArray& bytes, const QString& owner, const QString& file) {
    pugi::xml_document doc;
    parseXml(doc, bytes, relsPartOf(owner), file);
    normalizeNamespace(doc, kNsPkgRel);
    std::vector<Rel> rels;
    for (pugi::xml_node r : doc.document_element().children("Relationship")) {
        Rel rel;
        rel.id = qstr(r.attribute("Id").value());
        rel.type = qstr(r.attribute("Type").value());
        // A missing TargetMode reads as an empty string and so means an internal target.
        rel.external =
            QString::fromUtf8(r.attribute("TargetMode").value()).compare(u"External", Qt::CaseInsensitive) ==
            0;
        const QString target = qstr(r.attribute("Target").value());
        // An external target is a link, not a part name, so it is kept exactly as written.
        rel.target = rel.external ? target : resolveTarget(owner, target);
        rels.push_back(rel);
    }
    return rels;
}

QByteArray writeRels(const std::vector<Rel>& rels, const QString& owner) {
    std::string out(kXmlDecl);
    out += "<Relationships xmlns=\"";
    out += kNsPkgRel;
    out += "\">";
    for (const Rel& r : rels) {
        out += "<Relationship";
        appendAttr(out, "Id", r.id.toStdString());
        appendAttr(out, "Type", r.type.toStdString());
        appendAttr(out, "Target", (r.external ? r.target : relativeTarget(owner, r.target)).toStdString());
        if (r.external) appendAttr(out, "TargetMode", "External");
        out += "/>";
    }
    out += "</Relationships>";
    return QByteArray(out.data(), qsizetype(out.size()));
}

// The pointer leads into the vector and holds only until that is changed; null when no id matches.
const Rel* findRelById(const std::vector<Rel>& rels, const QString& id) {
    for (const Rel& r : rels)
        if (r.id == id) return &r;
    return nullptr;
}

// Gives the first match in file order. External ones are passed over because their target names no
// part.
const Rel* findRelByType(const std::vector<Rel>& rels, const QString& type) {
    for (const Rel& r : rels)
        if (r.type == type && !r.external) return &r;
    return nullptr;
}

// The exact lookup is tried first as it is quick; the scan of the whole map runs only when it
// fails. The iterator's key holds the spelling used in the package.
PartMap::const_iterator findPart(const PartMap& parts, const QString& name) {
    auto it = parts.find(name);
    if (it != parts.end()) return it;
    for (it = parts.begin(); it != parts.end(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) return it;
    return parts.end();
}

void ContentTypes::parse(const QByteArray& bytes, const QString& file) {
    pugi::xml_document doc;
    parseXml(doc, bytes, QStringLiteral("[Content_Types].xml"), file);
    normalizeNamespace(doc, kNsTypes);
    for (pugi::xml_node n : doc.document_element().children()) {
        // Adds to what the maps already hold, and a repeated key takes the last value.
        // resolveTarget() with no owner turns "/xl/workbook.xml" into "xl/workbook.xml", the form
        // typeOf() is asked for.
        if (std::string_view(n.name()) == "Default")
            defaults[qstr(n.attribute("Extension").value()).toLower()] =
                qstr(n.attribute("ContentType").value());
        else if (std::string_view(n.name()) == "Override")
            setOverride(resolveTarget(QString(), qstr(n.attribute("PartName").value())),
                        qstr(n.attribute("ContentType").value()));
    }
}

namespace {

// The dot must come after the last slash, so a dot in a folder name does not count. "_rels/.rels"
// gives "rels", and a name without a dot gives "".
QString extensionOf(const QString& part) {
    const qsizetype dot = part.lastIndexOf(u'.');
    return dot > part.lastIndexOf(u'/') ? part.mid(dot + 1).toLower() : QString();
}

// Expects a lower-case extension. Every "bin" is taken for printer settings, so a binary part of
// another kind needs an override.
QString guessType(const QString& ext) {
    static const std::map<QString, QString> known = {
        {QStringLiteral("rels"), ctype::rels},
        {QStringLiteral("xml"), QStringLiteral("application/xml")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("emf"), QStringLiteral("image/x-emf")},
        {QStringLiteral("wmf"), QStringLiteral("image/x-wmf")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("vml"), QStringLiteral("application/vnd.openxmlformats-officedocument.vmlDrawing")},
        {QStringLiteral("bin"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings")},
    };
    auto it = known.find(ext);
    return it != known.end() ? it->second : QStringLiteral("application/octet-stream");
}

} // namespace

// An override for the part wins over the default of its extension; an empty string means that
// neither exists.
QString ContentTypes::typeOf(const QString& part) const {
    auto o = overrides.find(part.toLower());
    if (o != overrides.end()) return o->second;
    auto d = defaults.find(extensionOf(part));
    return d != defaults.end() ? d->second : QString();
}

QByteArray ContentTypes::write(const std::vector<QString>& parts) const {
    std::map<QString, QString> defs = defaults;
    // emplace() leaves a type that was read from the package as it is and only fills a gap.
    defs.emplace(QStringLiteral("rels"), ctype::rels);
    defs.emplace(QStringLiteral("xml"), QStringLiteral("application/xml"));
    std::vector<std::pair<QString, QString>> overs;
    for (const QString& p : parts) {
        // Goes by the given parts, not by the overrides, so an override of a part that is no
        // longer packed is left out.
        auto o = overrides.find(p.toLower());
        if (o != overrides.end()) {
            overs.emplace_back(p, o->second);
            continue;
        }
        const QString ext = extensionOf(p);
        if (defs.count(ext)) continue;
        // A Default entry needs an extension, so a part without one is listed by name. Otherwise
        // the first .png adds a default and the next .png finds it in the check above.
        if (ext.isEmpty())
            overs.emplace_back(p, guessType(ext));
        else
            defs[ext] = guessType(ext);
    }
    std::string out(kXmlDecl);
    out += "<Types xmlns=\"";
    out += kNsTypes;
    out += "\">";
    for (const auto& [ext, type] : defs) {
        out += "<Default";
        appendAttr(out, "Extension", ext.toStdString());
        appendAttr(out, "ContentType", type.toStdString());
        out += "/>";
    }
    for (const auto& [part, type] : overs) {
        out += "<Override";
        appendAttr(out, "PartName", (u'/' + part).toStdString());
        appendAttr(out, "ContentType", type.toStdString());
        out += "/>";
    }
    out += "</Types>";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace xlsx::detail
