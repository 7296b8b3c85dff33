/*
 * Turns an .xlsx package into an editable workbook in memory and back. Loading takes out of the
 * package the parts that writing generates again, such as the workbook, styles and sheets, and
 * leaves the rest in parts as raw bytes. Writing works on local copies, numbers sheet files,
 * relationships and sheet-local names afresh, and hands everything to writeZip. To build on a
 * template, call copyStylesFrom first and appendSheetCopy afterwards, since copied cells carry
 * style numbers that hold only in a table of the same origin. The public Workbook methods mostly
 * check their arguments and pass on to Impl.
 */
#include "Workbook.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QTemporaryFile>

#include "WorkbookImpl.h"

namespace xlsx {

using namespace detail;

namespace {

// Child order the schema fixes for workbook; write uses it to place sheets, definedNames and
// calcPr.
const char* const kWorkbookOrder[] = {"fileVersion",    "fileSharing",
                                      "workbookPr",     "workbookProtection",
                                      "bookViews",      "sheets",
                                      "functionGroups", "externalReferences",
                                      "definedNames",   "calcPr",
                                      "oleSize",        "customWorkbookViews",
                                      "pivotCaches",    "smartTagPr",
                                      "smartTagTypes",  "webPublishing",
                                      "fileRecoveryPr", "webPublishObjects",
                                      "extLst",         nullptr};

// The sheets element is empty because write fills it, and workbookView gives write a place for
// activeTab.
const char kEmptyWorkbook[] =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews><sheets/></workbook>)";

// load keeps these relationships out of wbRels, as write makes a new one for each sheet.
bool isSheetRel(const QString& type) {
    return type == reltype::worksheet || type == reltype::chartsheet || type == reltype::dialogsheet ||
           type == reltype::macrosheet;
}

// One above the highest number in use, not the first gap: rId2, rId7 and abc give rId8. An id like
// rIdX counts as 0, since toInt returns 0 on failure, and an empty list gives rId1.
QString nextRelId(const std::vector<Rel>& rels) {
    int maxN = 0;
    for (const Rel& r : rels)
        if (r.id.startsWith(u"rId")) maxN = std::max(maxN, r.id.mid(3).toInt());
    return QStringLiteral("rId%1").arg(maxN + 1);
}

// Fills texts and rich in step, one entry of each per si, because the value of a shared cell is a
// position in both. A plain string gets an empty rich entry. One with runs or phonetic text also
// keeps its markup, wrapped in an is element so that appendCopy can attach it to an inline cell.
std::shared_ptr<const SharedStrings> parseSharedStrings(const QByteArray& bytes, const QString& part,
                                                        const QString& file) {
    // Checked on the raw bytes, so an oversized table is refused before a tree is built for it.
    if (shapeOf(bytes, "si").counted > kMaxTemplateSharedStrings)
        failTooLarge(file, QStringLiteral("в части %1 больше %2 общих строк")
                               .arg(part, QLocale().toString(kMaxTemplateSharedStrings)));
    pugi::xml_document doc;
    parseXml(doc, bytes, part, file);
    normalizeNamespace(doc, kNsMain);
    auto sst = std::make_shared<SharedStrings>();
    for (pugi::xml_node si : doc.document_element().children("si")) {
        sst->texts.push_back(richElementText(si));
        QByteArray rich;
        if (si.child("r") || si.child("rPh")) {
            std::string is = "<is>";
            for (pugi::xml_node c : si.children())
                appendNode(is, c);
            is += "</is>";
            rich = QByteArray(is.data(), qsizetype(is.size()));
        }
        sst->rich.push_back(rich);
    }
    return sst;
}

// Formulas put a title in apostrophes and double those inside it: Jan's becomes 'Jan''s'.
QString quotedTitle(const QString& title) {
    QString t = title;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

} // namespace

// ---- Workbook::Impl ----

void Workbook::Impl::initEmpty() {
    // load does not set this time, so for a loaded book coreProperties leaves the creation date it
    // finds.
    made = QDateTime::currentDateTimeUtc();
    types.defaults[QStringLiteral("rels")] = ctype::rels;
    types.defaults[QStringLiteral("xml")] = QStringLiteral("application/xml");
    wbPath = QStringLiteral("xl/workbook.xml");
    stylesPath = QStringLiteral("xl/styles.xml");
    // Both relationships name parts that are not in parts: write generates the workbook and the
    // styles at these paths.
    rootRels = {{QStringLiteral("rId1"), reltype::officeDocument, wbPath, false}};
    wbRels = {{QStringLiteral("rId1"), reltype::styles, stylesPath, false}};
    wbDoc.load_string(kEmptyWorkbook);
    sst = std::make_shared<SharedStrings>();
}

void Workbook::Impl::load(const QByteArray& bytes, const QString& file) {
    name = file;
    parts = readZip(bytes, file);
    // Removes the part as it hands it out. Whatever is left in parts is written back as it came,
    // so a part that write generates has to be taken here, or it would end up in the package
    // twice.
    auto take = [this](const QString& part) -> std::optional<QByteArray> {
        auto it = findPart(parts, part);
        if (it == parts.end()) return std::nullopt;
        QByteArray b = it->second;
        parts.erase(it);
        return b;
    };
    auto need = [&](const QString& part) {
        std::optional<QByteArray> b = take(part);
        if (!b) failBroken(file, QStringLiteral("нет части %1").arg(part));
        return *b;
    };

    types.parse(need(QStringLiteral("[Content_Types].xml")), file);
    rootRels = parseRels(need(QStringLiteral("_rels/.rels")), QString(), file);
    const Rel* office = findRelByType(rootRels, reltype::officeDocument);
    if (!office) failBroken(file, QStringLiteral("в пакете нет ссылки на книгу"));
    wbPath = office->target;
    parseXml(wbDoc, need(wbPath), wbPath, file);
    normalizeNamespace(wbDoc, kNsMain);
    if (std::strcmp(wbDoc.document_element().name(), "workbook") != 0)
        failBroken(file, QStringLiteral("часть %1 не является книгой").arg(wbPath));

    // The list of sheet titles in docProps/app.xml would go stale as sheets are copied; it is
    // optional, so it is left out together with its relationship.
    for (auto it = rootRels.begin(); it != rootRels.end();) {
        if (it->type == reltype::extendedProperties && !it->external) {
            take(it->target);
            it = rootRels.erase(it);
        } else {
            ++it;
        }
    }

    // all holds every relationship of the workbook, wbRels just those that carry over. Sheets are
    // looked up in all further down, and a new id is drawn from it so that it clashes with none in
    // the file.
    const std::vector<Rel> all = parseRels(need(relsPartOf(wbPath)), wbPath, file);
    for (const Rel& rel : all) {
        if (rel.external) {
            wbRels.push_back(rel);
        } else if (isSheetRel(rel.type)) {
            continue;
        } else if (rel.type == reltype::calcChain || rel.type == reltype::vbaProject) {
            // A calculation chain must match the cells exactly and macros cannot live in .xlsx:
            // both are dropped rather than left stale.
            take(rel.target);
        } else if (rel.type == reltype::styles) {
            stylesPath = rel.target;
            styles.load(need(rel.target), rel.target, file);
            wbRels.push_back(rel);
        } else {
            // Read but not taken: the part stays in parts and goes out unchanged, so the indexes
            // in shared cells keep their meaning.
            if (rel.type == reltype::sharedStrings) {
                auto it = findPart(parts, rel.target);
                if (it == parts.end()) failBroken(file, QStringLiteral("нет части %1").arg(rel.target));
                sst = parseSharedStrings(it->second, rel.target, file);
            }
            wbRels.push_back(rel);
        }
    }
    if (!sst) sst = std::make_shared<SharedStrings>();
    // Without a styles part the default table built by the constructor stays in use. It still
    // needs a path and a relationship, because write puts out a styles part in any case.
    if (stylesPath.isEmpty()) {
        stylesPath = freePartName(partFolder(wbPath) + QStringLiteral("styles.xml"));
        wbRels.push_back({nextRelId(all), reltype::styles, stylesPath, false});
    }

    pugi::xml_node root = wbDoc.document_element();
    pugi::xml_node sheetsNode = root.child("sheets");
    std::set<int> ids;
    // The order of these elements, not that of the relationships, sets the positions in sheets,
    // which localSheetId refers to below.
    for (pugi::xml_node s : sheetsNode.children("sheet")) {
        auto sheet = std::make_unique<Sheet::Impl>(this);
        sheet->title = qstr(s.attribute("name").value());
        sheet->state = QByteArray(s.attribute("state").value());
        // From here on an empty state means visible; write relies on that to find a tab to open
        // and to omit the attribute.
        if (sheet->state == "visible") sheet->state.clear();
        const Rel* rel = findRelById(all, relAttr(s));
        if (!rel || rel->external)
            failBroken(file, QStringLiteral("у листа \"%1\" нет части с его содержимым").arg(sheet->title));
        sheet->relType = rel->type;
        sheet->hasCells = rel->type == reltype::worksheet;
        sheet->contentType = types.typeOf(rel->target);
        if (sheet->contentType.isEmpty()) sheet->contentType = ctype::worksheet;
        auto part = findPart(parts, rel->target);
        if (part == parts.end())
            failBroken(file, QStringLiteral("нет части %1 (лист \"%2\")").arg(rel->target, sheet->title));
        // Copied, because take erases the entry that part points to.
        const QString partName = part->first;
        sheet->loadFrame(take(partName).value(), partName, file);
        if (std::optional<QByteArray> r = take(relsPartOf(partName)))
            sheet->rels = parseRels(*r, partName, file);
        const int id = s.attribute("sheetId").as_int(0);
        // Zero marks an id that is missing, not positive or already used. Ids 3, 3, 5 become 3, 0,
        // 5; nextSheetId starts at 6, the second sheet gets 6, and the next new sheet will get 7.
        sheet->sheetId = id > 0 && !ids.count(id) ? id : 0;
        ids.insert(sheet->sheetId);
        sheets.push_back(std::move(sheet));
    }
    // write appends an element for each entry of sheets, so leaving the old ones would list the
    // sheets twice.
    if (sheetsNode) sheetsNode.remove_children();
    nextSheetId = ids.empty() ? 1 : *ids.rbegin() + 1;
    for (auto& s : sheets)
        if (s->sheetId == 0) s->sheetId = nextSheetId++;

    pugi::xml_node names = root.child("definedNames");
    for (pugi::xml_node n : names.children("definedName")) {
        DefinedName dn;
        int local = -1;
        // localSheetId is a position, which can differ in the output. It is left out of the stored
        // attributes; the name is attached to its sheet instead, and write works out the number
        // again. A name whose position lies past the last sheet is dropped.
        for (pugi::xml_attribute a : n.attributes()) {
            if (std::strcmp(a.name(), "localSheetId") == 0)
                local = a.as_int(-1);
            else
                dn.attrs.emplace_back(QByteArray(a.name()), QByteArray(a.value()));
        }
        dn.formula = qstr(n.child_value());
        if (local < 0) {
            globalNames.push_back(dn);
        } else if (local < int(sheets.size())) {
            // The sheet's own title is replaced by a marker that write swaps for the title at that
            // time, so the formula follows the sheet's title.
            dn.formula = markOwnTitle(dn.formula, sheets[size_t(local)]->title);
            sheets[size_t(local)]->names.push_back(dn);
        }
    }
    if (names) root.remove_child(names);
}

// Takes over the package frame of the other book but leaves this book's sheets, name, creation
// time and next sheet id alone. Afterwards the style origins are equal and sst is the same object,
// which are the two things appendCopy compares.
void Workbook::Impl::copyStylesFrom(const Impl& o) {
    types = o.types;
    rootRels = o.rootRels;
    wbPath = o.wbPath;
    wbDoc.reset(o.wbDoc);
    wbRels = o.wbRels;
    // Global names may point at template sheets that the output does not have.
    globalNames.clear();
    stylesPath = o.stylesPath;
    styles.copyFrom(o.styles);
    sst = o.sst;

    // Keep what the workbook itself reaches (theme, shared strings, document properties); what
    // only the template's sheets reached is copied again with each sheet copy.
    PartMap kept;
    // Each entry pairs a target with the map to look it up in: the frame's parts come from the
    // other book, those of sheets already here from this one. As the entries point to parts, it is
    // replaced only after the walk.
    std::vector<std::pair<const PartMap*, QString>> todo;
    for (const Rel& r : rootRels)
        if (!r.external) todo.emplace_back(&o.parts, r.target);
    for (const Rel& r : wbRels)
        if (!r.external) todo.emplace_back(&o.parts, r.target);
    for (const auto& s : sheets)
        for (const Rel& r : s->rels)
            if (!r.external) todo.emplace_back(&parts, r.target);
    while (!todo.empty()) {
        // Taken by value, since pop_back destroys the entry.
        const auto [from, target] = todo.back();
        todo.pop_back();
        auto it = findPart(*from, target);
        // Skipping a part already kept also ends cycles between parts. A target that is not found
        // is passed over without an error; the styles part is such a case, as load took it out.
        if (it == from->end() || kept.count(it->first)) continue;
        kept[it->first] = it->second;
        auto relsIt = findPart(*from, relsPartOf(it->first));
        if (relsIt == from->end()) continue;
        kept[relsIt->first] = relsIt->second;
        for (const Rel& r : parseRels(relsIt->second, it->first, o.name))
            if (!r.external) todo.emplace_back(from, r.target);
    }
    parts = std::move(kept);
}

// A null sheet matches none, so it yields the titles of all sheets.
QStringList Workbook::Impl::titlesExcept(const Sheet::Impl* sheet) const {
    QStringList out;
    for (const auto& s : sheets)
        if (s.get() != sheet) out << s->title;
    return out;
}

// Without a table, or with an index outside it, the result is a null string rather than an error.
QString Workbook::Impl::sharedText(int index) const {
    return sst && index >= 0 && index < int(sst->texts.size()) ? sst->texts[size_t(index)] : QString();
}

Sheet::Impl& Workbook::Impl::appendSheet(const QString& title) {
    auto s = std::make_unique<Sheet::Impl>(this);
    s->initEmpty();
    s->sheetId = nextSheetId++;
    // Settled before the sheet joins the list, so that the title is not compared with itself.
    s->title = correctSheetTitle(title, titlesExcept(nullptr));
    sheets.push_back(std::move(s));
    return *sheets.back();
}

// Returns the wanted name if it is free, otherwise drops trailing digits and counts up from 1:
// with drawing1.xml and drawing2.xml taken, drawing1.xml becomes drawing3.xml. A name of digits
// only, such as 12.bin, gets the stem "part". Nothing is reserved, so the caller must store the
// part before asking for another name.
QString Workbook::Impl::freePartName(const QString& wanted) const {
    if (findPart(parts, wanted) == parts.end()) return wanted;
    const QString folder = partFolder(wanted);
    const QString file = wanted.mid(folder.size());
    const qsizetype dot = file.lastIndexOf(u'.');
    QString stem = dot > 0 ? file.left(dot) : file;
    const QString ext = dot > 0 ? file.mid(dot) : QString();
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    if (stem.isEmpty()) stem = QStringLiteral("part");
    for (int n = 1;; ++n) {
        const QString candidate = folder + stem + QString::number(n) + ext;
        if (findPart(parts, candidate) == parts.end()) return candidate;
    }
}

// Copies a part together with everything it reaches inside the package and returns its name here.
// done maps source names to new names, so a part reached twice is copied once.
QString Workbook::Impl::copyPartTree(const Impl& src, const QString& part, std::map<QString, QString>& done) {
    auto found = done.find(part);
    if (found != done.end()) return found->second;
    auto it = findPart(src.parts, part);
    if (it == src.parts.end()) failBroken(src.name, QStringLiteral("нет части %1").arg(part));
    const QString from = it->first;
    const QByteArray bytes = it->second;
    const QString to = freePartName(from);
    // Recorded before the recursion below, so that a part referring back to this one finds the new
    // name instead of recursing without end.
    done[part] = to;
    parts[to] = bytes;

    // An override belongs to one part name and is set again for the new one. Otherwise the type
    // follows from the extension, and emplace leaves a default that this package already has.
    auto over = src.types.overrides.find(from.toLower());
    if (over != src.types.overrides.end()) {
        types.setOverride(to, over->second);
    } else {
        const QString ext = from.mid(from.lastIndexOf(u'.') + 1).toLower();
        auto def = src.types.defaults.find(ext);
        if (def != src.types.defaults.end()) types.defaults.emplace(ext, def->second);
    }

    auto relsIt = findPart(src.parts, relsPartOf(from));
    if (relsIt != src.parts.end()) {
        std::vector<Rel> rels = parseRels(relsIt->second, from, src.name);
        // Only the targets change: the copied bytes mention relationships by id, so the ids must
        // stay. External targets are not parts and are left alone.
        for (Rel& r : rels)
            if (!r.external) r.target = copyPartTree(src, r.target, done);
        parts[relsPartOf(to)] = writeRels(rels, to);
    }
    return to;
}

Sheet::Impl& Workbook::Impl::appendCopy(const Impl& src, int index, const QString& title) {
    if (index < 0 || index >= int(src.sheets.size()))
        fail(QStringLiteral("В книге \"%1\" нет листа с номером %2").arg(displayName(src.name)).arg(index));
    const Sheet::Impl& from = *src.sheets[size_t(index)];
    // A copied cell keeps its style number, which names the same format only in a table of the
    // same origin. copyStylesFrom makes the origins equal.
    if (src.styles.origin() != styles.origin())
        fail(QStringLiteral("Лист \"%1\" книги \"%2\" нельзя скопировать: стили книги не перенесены из неё")
                 .arg(from.title, displayName(src.name)));

    auto s = std::make_unique<Sheet::Impl>(this);
    s->copyFrom(from);
    // Compares the pointers, not the texts: after copyStylesFrom both books hold the very same
    // table, and the cells can keep their indexes.
    if (src.sst != sst) {
        // Shared texts index the template's table; without it they go in as inline texts.
        s->data.forEachCell([&](Cell& c) {
            if (c.kind != CellKind::Shared) return;
            // The value holds the index as digits and must be read before the text replaces it. An
            // index outside the table ends up as empty text.
            const int i = c.value.toInt();
            c.kind = CellKind::Inline;
            c.value = src.sharedText(i).toUtf8();
            // Plain strings have an empty rich entry and need the text alone; formatted ones take
            // their markup along.
            if (src.sst && i >= 0 && i < int(src.sst->rich.size()) && !src.sst->rich[size_t(i)].isEmpty()) {
                if (!c.extra) c.extra = std::make_unique<CellExtra>();
                c.extra->richText = src.sst->rich[size_t(i)];
            }
        });
    }

    // One map serves all relationships of this sheet, so they share a part copied for any of them.
    // Another copy of the same sheet starts with a new map and gets parts of its own.
    std::map<QString, QString> done;
    bool droppedTables = false;
    for (const Rel& r : from.rels) {
        if (r.external) {
            s->rels.push_back(r);
        } else if (r.type == reltype::table || r.type == reltype::pivotTable) {
            // Tables and pivot tables carry workbook-wide unique names and ids: a second copy
            // would clash, so copies leave them out.
            droppedTables = droppedTables || r.type == reltype::table;
        } else {
            s->rels.push_back({r.id, r.type, copyPartTree(src, r.target, done), false});
        }
    }
    // Excel's revision ids are unique within a workbook; a copy has none rather than a duplicate.
    removeNsAttr(s->frame.document_element(), "uid",
                 "http://schemas.microsoft.com/office/spreadsheetml/2014/revision");
    // tableParts refers to the tables by the relationship ids just left out, so it would point to
    // nothing.
    if (droppedTables)
        if (pugi::xml_node t = s->frame.document_element().child("tableParts")) t.parent().remove_child(t);

    s->sheetId = nextSheetId++;
    s->title = correctSheetTitle(title, titlesExcept(nullptr));
    sheets.push_back(std::move(s));
    return *sheets.back();
}

namespace {

// Has no dates, as coreProperties sets them afterwards.
const char kCoreProperties[] =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:creator>Бухтон</dc:creator>)"
    R"(<cp:lastModifiedBy>Бухтон</cp:lastModifiedBy></cp:coreProperties>)";

// Converted to UTC first because the text ends in a fixed Z: 12:30 at three hours ahead of UTC
// becomes 09:30:00Z.
std::string w3cdtf(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
}

// Sets a dcterms time element of the core properties, adding it when missing.
void setCoreTime(pugi::xml_node root, const char* local, const std::string& value) {
    pugi::xml_node e;
    for (pugi::xml_node c : root.children()) {
        // Compares the part after the colon, so the element is found under whatever prefix the
        // file uses. If several match, the last one is set.
        const char* colon = std::strchr(c.name(), ':');
        if (std::strcmp(colon ? colon + 1 : c.name(), local) == 0) e = c;
    }
    if (!e) {
        e = root.append_child((std::string("dcterms:") + local).c_str());
        e.append_attribute("xsi:type").set_value("dcterms:W3CDTF");
    }
    e.text().set(value.c_str());
}

} // namespace

// The core properties say when the book was made and last saved; a template's own dates would
// date every book by the template.
std::string Workbook::Impl::coreProperties(const QByteArray& old, const QDateTime& saved) const {
    // Empty or unparsable properties give way to the minimal ones; readable ones keep their other
    // fields, such as the author.
    pugi::xml_document doc;
    if (old.isEmpty() || !doc.load_buffer(old.constData(), size_t(old.size())) || !doc.document_element())
        doc.load_string(kCoreProperties);
    pugi::xml_node root = doc.document_element();
    // setCoreTime may add an element that uses both prefixes, so they have to be bound on the root
    // beforehand.
    for (const auto& [attr, uri] : {std::pair{"xmlns:dcterms", "http://purl.org/dc/terms/"},
                                    std::pair{"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}})
        if (!root.attribute(attr)) root.append_attribute(attr).set_value(uri);
    if (made.isValid()) setCoreTime(root, "created", w3cdtf(made));
    setCoreTime(root, "modified", w3cdtf(saved));
    return documentText(doc);
}

// Collects the whole package in items and zips it in the last call, which passes the output to
// sink. The content types, workbook tree and relationships are edited as local copies, so saving
// adds no sheets or ids to the workbook itself.
void Workbook::Impl::write(const QString& file, const std::function<void(const char*, qint64)>& sink) const {
    if (sheets.empty()) fail(QStringLiteral("В книге \"%1\" нет ни одного листа").arg(displayName(file)));

    // Items are made from owned.back(). A deque leaves its elements in place as it grows, so
    // references to earlier texts hold until writeZip is done; a vector would move them.
    std::deque<std::string> owned;
    std::vector<ZipItem> items;
    std::vector<QString> names;
    auto add = [&](const QString& part, std::string text) {
        owned.push_back(std::move(text));
        items.push_back({part, owned.back()});
        names.push_back(part);
    };
    auto addBytes = [&](const QString& part, const QByteArray& bytes) { add(part, bytes.toStdString()); };

    ContentTypes ct = types;
    pugi::xml_document wb;
    wb.reset(wbDoc);
    pugi::xml_node root = wb.document_element();
    const std::string rp = ensureRelPrefix(root);
    pugi::xml_node sheetsNode = childInOrder(root, "sheets", kWorkbookOrder);

    // Keeps the stored tab but limits it to those that exist: activeTab 5 with 3 sheets gives 2.
    // If that sheet is hidden, the first visible one takes over; if none is visible, the choice
    // stands.
    int active = 0;
    pugi::xml_node bookView = root.child("bookViews").child("workbookView");
    if (bookView) active = std::clamp(bookView.attribute("activeTab").as_int(0), 0, int(sheets.size()) - 1);
    if (!sheets[size_t(active)]->state.isEmpty()) {
        for (size_t k = 0; k < sheets.size(); ++k)
            if (sheets[k]->state.isEmpty()) {
                active = int(k);
                break;
            }
    }
    if (bookView) {
        // firstSheet is a position in the former sheet list, so it goes. activeTab is put back
        // only above 0, which is what its absence means.
        bookView.remove_attribute("firstSheet");
        bookView.remove_attribute("activeTab");
        if (active > 0) bookView.append_attribute("activeTab").set_value(active);
    }

    std::vector<Rel> rels = wbRels;
    const QString folder = partFolder(wbPath);
    bool formulas = false;
    std::string definedNames;
    for (size_t k = 0; k < sheets.size(); ++k) {
        const Sheet::Impl& s = *sheets[k];
        const QString sub = s.relType == reltype::worksheet    ? QStringLiteral("worksheets/sheet")
                            : s.relType == reltype::chartsheet ? QStringLiteral("chartsheets/sheet")
                                                               : QStringLiteral("dialogsheets/sheet");
        // Files are numbered by position, counting from 1. Should a kept part have the name
        // already, underscores go in before the four characters of .xml, turning sheet1.xml into
        // sheet1_.xml.
        QString path = folder + sub + QString::number(k + 1) + QStringLiteral(".xml");
        while (findPart(parts, path) != parts.end())
            path.insert(path.size() - 4, u'_');
        size_t spillAt = 0;
        add(path, s.write(int(k) == active, &spillAt));
        // Has to follow add directly, since items.back() must be this sheet's own item.
        if (RowSpill* spill = s.data.spill()) {
            items.back().spill = spill;
            items.back().spillAt = spillAt;
        }
        if (!s.rels.empty()) addBytes(relsPartOf(path), writeRels(s.rels, path));
        ct.setOverride(path, s.contentType);
        formulas = formulas || s.data.hasFormulas();

        // Worked out over the growing list, so the ids run on from those in wbRels without a
        // clash.
        const QString id = nextRelId(rels);
        rels.push_back({id, s.relType, path, false});
        pugi::xml_node e = sheetsNode.append_child("sheet");
        e.append_attribute("name").set_value(s.title.toUtf8().constData());
        e.append_attribute("sheetId").set_value(s.sheetId);
        if (!s.state.isEmpty()) e.append_attribute("state").set_value(s.state.constData());
        e.append_attribute((rp + ":id").c_str()).set_value(id.toUtf8().constData());

        for (const DefinedName& n : s.names) {
            definedNames += "<definedName";
            for (const auto& [an, av] : n.attrs) {
                appendAttr(definedNames, view(an), view(av));
                // Uses the sheet's position in this output, which ties the name to where the sheet
                // now stands.
                if (an == "name") {
                    definedNames += " localSheetId=\"";
                    definedNames += std::to_string(k);
                    definedNames += '"';
                }
            }
            definedNames += '>';
            QString formula = n.formula;
            // The title goes in before escaping, so an ampersand in it is escaped together with
            // the rest of the formula.
            formula.replace(kOwnTitle, quotedTitle(s.title));
            appendAttrValue(definedNames, formula.toStdString());
            definedNames += "</definedName>";
        }
    }
    for (const DefinedName& n : globalNames) {
        definedNames += "<definedName";
        for (const auto& [an, av] : n.attrs)
            appendAttr(definedNames, view(an), view(av));
        definedNames += '>';
        appendAttrValue(definedNames, n.formula.toStdString());
        definedNames += "</definedName>";
    }
    // The collected text is parsed as a fragment and its elements are copied into the tree.
    // Without names the definedNames element is not added at all.
    if (!definedNames.empty()) {
        pugi::xml_document frag;
        const std::string wrapped = "<definedNames>" + definedNames + "</definedNames>";
        frag.load_buffer(wrapped.data(), wrapped.size());
        pugi::xml_node at = childInOrder(root, "definedNames", kWorkbookOrder);
        for (pugi::xml_node n : frag.document_element().children())
            at.append_copy(n);
    }
    if (formulas) {
        // Copied formulas keep the template's cached results; Excel recomputes them on opening.
        pugi::xml_node calc = childInOrder(root, "calcPr", kWorkbookOrder);
        // The old attribute is removed first because append_attribute would add a second one
        // beside it. Other settings of calcPr stay.
        calc.remove_attribute("fullCalcOnLoad");
        calc.append_attribute("fullCalcOnLoad").set_value("1");
    }

    add(wbPath, documentText(wb));
    ct.setOverride(wbPath, ctype::workbook);
    addBytes(relsPartOf(wbPath), writeRels(rels, wbPath));
    add(stylesPath, styles.write());
    ct.setOverride(stylesPath, ctype::styles);
    std::vector<Rel> packageRels = rootRels;
    QString corePath = QStringLiteral("docProps/core.xml");
    QByteArray oldCore;
    // The properties stay at the path the package names for them. Without an internal relationship
    // they go to docProps/core.xml and get a new one.
    if (const Rel* core = findRelByType(packageRels, reltype::coreProperties); core && !core->external) {
        corePath = core->target;
        if (auto it = findPart(parts, corePath); it != parts.end()) oldCore = it->second;
    } else {
        packageRels.push_back({nextRelId(packageRels), reltype::coreProperties, corePath, false});
    }
    add(corePath, coreProperties(oldCore, QDateTime::currentDateTimeUtc()));
    ct.setOverride(corePath, ctype::coreProperties);
    addBytes(QStringLiteral("_rels/.rels"), writeRels(packageRels, QString()));
    for (const auto& [part, bytes] : parts) {
        // Already added above with new dates, and a package must not hold two parts of one name.
        // Case is ignored because part names are equal regardless of it.
        if (part.compare(corePath, Qt::CaseInsensitive) == 0) continue;
        // Handed over as a view, without the copy that add makes; parts stays unchanged while
        // writeZip runs.
        items.push_back({part, view(bytes)});
        names.push_back(part);
    }
    // Made last because it needs the names of all the other parts, yet put at the front of the
    // items.
    owned.push_back(ct.write(names).toStdString());
    items.insert(items.begin(), ZipItem{QStringLiteral("[Content_Types].xml"), owned.back()});
    writeZip(items, file, sink);
}

// Gathers the pieces from the sink in memory, so the whole package must fit there.
QByteArray Workbook::Impl::toBytes(const QString& file) const {
    QByteArray out;
    write(file, [&out](const char* data, qint64 size) { out.append(data, qsizetype(size)); });
    return out;
}

// ---- Workbook ----

Workbook::Workbook() : d(std::make_unique<Impl>()) {
    // The new book can take styles and sheets at once, but write refuses it until it has a sheet.
    d->initEmpty();
}
// Defined here, where Impl is a complete type, which unique_ptr needs in order to delete it. A
// moved-from workbook has a null d and may only be destroyed or assigned to.
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook Workbook::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(displayName(path), f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll returns what it got even when reading fails midway, so a cut-off file shows only in
    // error().
    if (f.error() != QFileDevice::NoError)
        fail(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(displayName(path), f.errorString()));
    return fromBytes(bytes, path);
}

// Holds one parsed workbook per absolute path and reuses it while the file's size and both times
// match. Callers share one object, so a change made through one pointer shows in all of them; to
// fill a template, copy its styles and sheets into a workbook of your own.
std::shared_ptr<Workbook> Workbook::loadShared(const QString& path) {
    struct Entry {
        qint64 size = -1;
        QDateTime modified, changed;
        std::shared_ptr<Workbook> workbook;
    };
    static QMutex mutex;
    static std::map<QString, Entry> cache;

    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    {
        const QMutexLocker lock(&mutex);
        auto it = cache.find(key);
        // The metadata change time also catches a file rewritten with its old size and
        // modification time.
        if (it != cache.end() && info.exists() && it->second.size == info.size() &&
            it->second.modified == info.lastModified() && it->second.changed == info.metadataChangeTime())
            return it->second.workbook;
    }
    // Parsed outside the lock; two first loads of one file at once merely both parse it.
    auto workbook = std::make_shared<Workbook>(load(path));
    // The later of two parallel loads replaces the entry; the workbook handed out by the other
    // lives on through its shared_ptr.
    const QMutexLocker lock(&mutex);
    cache[key] = Entry{info.size(), info.lastModified(), info.metadataChangeTime(), workbook};
    return workbook;
}

Workbook Workbook::fromBytes(const QByteArray& bytes, const QString& nameForErrors) {
    Workbook wb;
    // The constructor has set d up as an empty book. load appends to wbRels and tests stylesPath
    // and sst for being unset, so it needs a blank Impl instead.
    wb.d = std::make_unique<Impl>();
    wb.d->load(bytes, nameForErrors);
    return wb;
}

void Workbook::copyStylesFrom(const Workbook& other) {
    // Copying a book onto itself would reset the very trees it is reading from, so nothing is done
    // then.
    if (other.d.get() != d.get()) d->copyStylesFrom(*other.d);
}

int Workbook::sheetCount() const {
    return int(d->sheets.size());
}

Sheet Workbook::sheet(int index) {
    if (index < 0 || index >= sheetCount())
        fail(QStringLiteral("В книге \"%1\" нет листа с номером %2").arg(displayName(d->name)).arg(index));
    // The handle gets a plain pointer to a sheet that the workbook owns. Adding sheets or moving
    // the Workbook does not shift that sheet, but destroying the workbook ends it.
    return Sheet(d->sheets[size_t(index)].get());
}

Sheet Workbook::appendSheet(const QString& title) {
    return Sheet(&d->appendSheet(title));
}

// src must have the same style origin as this book, normally because its styles were taken over
// with copyStylesFrom; otherwise appendCopy reports an error.
Sheet Workbook::appendSheetCopy(const Workbook& src, int index, const QString& title) {
    return Sheet(&d->appendCopy(*src.d, index, title));
}

// The index returned belongs to the current table. copyStylesFrom replaces that table, so add
// styles after it, not before.
int Workbook::addStyle(const StyleDef& def) {
    return d->styles.add(def);
}

void Workbook::save(const QString& path) const {
    auto cannot = [&](const QString& reason) {
        fail(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(displayName(path), reason));
    };
    // The book is written beside the target under a name of its own and renamed over it once whole,
    // so a failure, a cancel or the program's end at any point leaves the previous file as it was,
    // and the target is never seen half written. The file is not forced to the disk before the
    // rename: that wait was most of a small book's time, and what it guards against, a power loss
    // in the seconds after the save, costs at worst this workbook, which is made again from the
    // database (fully synchronous) in a moment; a file cut short by it does not open as a workbook.
    QTemporaryFile f(path + QStringLiteral(".XXXXXX"));
    if (!f.open()) cannot(f.errorString());
    // A new workbook holds tax records: its owner alone reads it; a replaced one keeps its permissions.
    f.setPermissions(QFileInfo::exists(path) ? QFile::permissions(path)
                                             : QFile::ReadOwner | QFile::WriteOwner);
    d->write(path, [&](const char* data, qint64 size) {
        // A write that takes fewer bytes than offered counts as failed too, as can happen on a
        // full disk.
        if (f.write(data, size) != size) cannot(f.errorString());
    });
    // Buffered data may meet its error only here, so the flush is checked before the target is
    // replaced.
    if (!f.flush()) cannot(f.errorString());
    f.close();
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(std::filesystem::path(f.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error) cannot(QString::fromLocal8Bit(error.message()));
    // Until this point, leaving the function lets the destructor delete the temporary file. Now it
    // has become the target, and its old name must no longer be removed.
    f.setAutoRemove(false);
}

QByteArray Workbook::toBytes() const {
    return d->toBytes(d->name);
}

} // namespace xlsx
