/*
 * Measures, parses, adjusts and writes out the XML of package parts. Incoming text passes through
 * parseXml, which has shapeOf scan the raw bytes before pugixml builds a tree. Code that looks
 * elements up by plain name, childInOrder included, compares names as written, so
 * normalizeNamespace has to run on the tree first. On the way out documentText and nodeText share
 * appendNode, while appendAttr serves text assembled by hand. The functions keep no state between
 * calls, and failures leave through fail as an AppError.
 */
#include "XmlUtil.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QLocale>

#include "AppError.h"
#include "Workbook.h"

namespace xlsx::detail {

void fail(const QString& text) {
    throw AppError(text);
}

QString displayName(const QString& file) {
    return QDir::toNativeSeparators(file);
}

void failBroken(const QString& file, const QString& reason) {
    // Both values go into one arg() call, so a "%2" inside a file name is not taken for the second
    // placeholder.
    fail(QStringLiteral("Книга \"%1\" повреждена: %2").arg(displayName(file), reason));
}

void failTooLarge(const QString& file, const QString& what) {
    fail(QStringLiteral("Файл \"%1\" не является книгой XLSX: %2").arg(displayName(file), what));
}

// A single forward pass that jumps from one '<' to the next and allocates nothing, so its cost
// stays small however large a tree the text would make. It doesn't validate: mismatched tags are
// left for the parser to report. For <a><b/><c></c></a> it gives 3 elements and depth 2.
XmlShape shapeOf(const QByteArray& xml, std::string_view counted) {
    XmlShape shape;
    int depth = 0;
    const char* p = xml.constData();
    const char* end = p + xml.size();
    // Without the closing text the position moves to the end, which makes the next memchr return
    // null and ends the scan.
    auto skipPast = [&](std::string_view closing) {
        const auto* at = std::search(p, end, closing.begin(), closing.end());
        p = at == end ? end : at + closing.size();
    };
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        ++p;
        if (p == end) break;
        if (*p == '/') {
            --depth;
            skipPast(">");
            continue;
        }
        if (*p == '?') {
            skipPast("?>");
            continue;
        }
        // Comments and CDATA need their own terminators because both may contain '>' or text that
        // looks like tags.
        if (*p == '!') {
            if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0)
                skipPast("-->");
            else if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0)
                skipPast("]]>");
            else
                skipPast(">");
            continue;
        }
        const char* name = p;
        while (p < end && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        const char* colon = static_cast<const char*>(std::memchr(name, ':', size_t(p - name)));
        // Dropping the prefix makes "x:si" count the same as "si".
        if (colon) name = colon + 1;
        ++shape.elements;
        if (!counted.empty() && std::string_view(name, size_t(p - name)) == counted) ++shape.counted;
        // The tag's end, past attribute values that may hold '>'.
        char quote = 0;
        for (; p < end; ++p) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == '>') {
                break;
            }
        }
        // A self-closing element has no end tag to lower the depth again, so it must not raise it.
        // It therefore counts as an element but adds no level.
        if (p < end && p[-1] != '/') shape.depth = std::max(shape.depth, ++depth);
    }
    return shape;
}

void parseXml(pugi::xml_document& doc, const QByteArray& bytes, const QString& part, const QString& file) {
    // The limits are inclusive: 64 levels pass, 65 are refused. The check must stay ahead of
    // load_buffer, which is where the memory for the tree is spent.
    const XmlShape shape = shapeOf(bytes);
    if (shape.depth > kMaxTemplateDepth)
        failTooLarge(file, QStringLiteral("в части %1 элементы вложены глубже %2 уровней")
                               .arg(part, QLocale().toString(kMaxTemplateDepth)));
    if (shape.elements > kMaxTemplateElements)
        failTooLarge(file, QStringLiteral("в части %1 больше %2 элементов")
                               .arg(part, QLocale().toString(kMaxTemplateElements)));
    // Whitespace-only text is kept when it is an element's only content: a cell text of one space
    // is a value, not indentation.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()), options);
    if (!r) {
        failBroken(file, QStringLiteral("часть %1 не читается как XML (%2, позиция %3)")
                             .arg(part, qstr(r.description()))
                             .arg(r.offset));
    }
    // A text with no root element is refused here, so callers can use document_element() without
    // testing it.
    if (!doc.document_element()) failBroken(file, QStringLiteral("часть %1 пуста").arg(part));
}

namespace {

// `prefix` includes the colon: with "x:", the element "x:row" becomes "row". Only element names
// change; attributes keep their prefixes.
void stripPrefix(pugi::xml_node node, const std::string& prefix) {
    for (pugi::xml_node n = node; n;) {
        if (n.type() == pugi::node_element) {
            const char* name = n.name();
            if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0)
                n.set_name(std::string(name + prefix.size()).c_str());
        }
        // Depth-first walk without recursion: templates nest deeply in drawings.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that still has a sibling to visit. Stopping at `node`
        // keeps the walk inside the subtree it was given.
        while (n && n != node && !n.next_sibling())
            n = n.parent();
        if (!n || n == node) break;
        n = n.next_sibling();
    }
}

// Searches from the element outwards, so the innermost declaration of a prefix wins, as XML
// scoping demands. Returns null for an undeclared prefix.
const char* namespaceOf(pugi::xml_node node, std::string_view prefix) {
    const std::string decl = "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(decl.c_str())) return a.value();
    }
    return nullptr;
}

} // namespace

// Only declarations on the root are considered, and the first prefix bound to `uri` is the one
// stripped. Nothing changes when there is no such prefix.
void normalizeNamespace(pugi::xml_document& doc, const char* uri) {
    pugi::xml_node root = doc.document_element();
    std::string prefix;
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view n = a.name();
        if (n.substr(0, 6) == "xmlns:" && std::strcmp(a.value(), uri) == 0) {
            prefix = std::string(n.substr(6)) + ':';
            break;
        }
    }
    if (prefix.empty()) return;
    pugi::xml_attribute def = root.attribute("xmlns");
    if (def && std::strcmp(def.value(), uri) != 0) return; // the default namespace means something else
    // Once the prefixes are gone, the elements belong to `uri` only through a default namespace,
    // so one is declared if the root lacks it.
    if (!def) root.prepend_attribute("xmlns").set_value(uri);
    stripPrefix(root, prefix);
}

QString relAttr(pugi::xml_node node, const char* local) {
    const size_t localLen = std::strlen(local);
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string_view n = a.name();
        const size_t colon = n.find(':');
        // An attribute without a prefix is in no namespace, even under a default one, so a plain
        // "id" never matches.
        if (colon == std::string_view::npos || n.substr(colon + 1) != std::string_view(local, localLen))
            continue;
        const std::string_view prefix = n.substr(0, colon);
        if (prefix == "xmlns") continue;
        const char* ns = namespaceOf(node, prefix);
        if (ns && std::strcmp(ns, kNsRel) == 0) return qstr(a.value());
    }
    return {};
}

void removeNsAttr(pugi::xml_node node, const char* local, const char* uri) {
    for (pugi::xml_attribute a = node.first_attribute(); a;) {
        // The successor is taken before a possible removal, since a removed attribute can no
        // longer lead to the next one.
        const pugi::xml_attribute next = a.next_attribute();
        const std::string_view n = a.name();
        const size_t colon = n.find(':');
        if (colon != std::string_view::npos && n.substr(colon + 1) == local &&
            n.substr(0, colon) != "xmlns") {
            const char* ns = namespaceOf(node, n.substr(0, colon));
            if (ns && std::strcmp(ns, uri) == 0) node.remove_attribute(a);
        }
        a = next;
    }
}

std::string ensureRelPrefix(pugi::xml_node root) {
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view n = a.name();
        if (n.substr(0, 6) == "xmlns:" && std::strcmp(a.value(), kNsRel) == 0)
            return std::string(n.substr(6));
    }
    std::string prefix = "r";
    // A name already bound to another namespace must not be redeclared, so the candidate grows:
    // "r", then "rr", then "rrr".
    while (root.attribute(("xmlns:" + prefix).c_str()))
        prefix += 'r';
    root.append_attribute(("xmlns:" + prefix).c_str()).set_value(kNsRel);
    return prefix;
}

// The new child goes before the first element that ranks after it, or at the end if there is none.
// With the order a, b, c and the children a and c, a new b has rank 1, passes a (0) and lands
// before c (2). Children missing from `order` rank -1 and are passed over.
pugi::xml_node childInOrder(pugi::xml_node parent, const char* name, const char* const* order) {
    if (pugi::xml_node found = parent.child(name)) return found;
    auto rank = [order](const char* n) {
        for (int i = 0; order[i]; ++i)
            if (std::strcmp(order[i], n) == 0) return i;
        return -1;
    };
    const int mine = rank(name);
    for (pugi::xml_node c : parent.children()) {
        if (c.type() != pugi::node_element) continue;
        const int r = rank(c.name());
        if (r > mine) return parent.insert_child_before(name, c);
    }
    return parent.append_child(name);
}

namespace {

// Builds the key recursively; <b val="1"/> gives "<b val=1", the byte 1, then "></>". Comments and
// processing instructions add nothing, and CDATA gives the same key as plain text. Names are
// compared with their prefixes as written.
void appendKey(std::string& out, pugi::xml_node node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        // Bytes 1 to 3 are not legal characters in XML 1.0, so as delimiters they can't be
        // confused with content.
        out += "\x02";
        out += node.value();
        out += '\x03';
        return;
    }
    if (node.type() != pugi::node_element) return;
    out += '<';
    out += node.name();
    std::vector<std::pair<std::string_view, std::string_view>> attrs;
    for (pugi::xml_attribute a : node.attributes())
        attrs.emplace_back(a.name(), a.value());
    // Sorting makes the key independent of the order in which the attributes were written.
    std::sort(attrs.begin(), attrs.end());
    for (const auto& [n, v] : attrs) {
        out += ' ';
        out += n;
        out += '=';
        out += v;
        out += '\x01';
    }
    out += '>';
    for (pugi::xml_node c : node.children())
        appendKey(out, c);
    out += "</>";
}

// Lets pugixml print straight into the caller's string. It appends, so several nodes can be
// written one after another, and it holds a reference, so the string must outlive the writer.
struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

std::string canonicalKey(pugi::xml_node node) {
    std::string key;
    appendKey(key, node);
    return key;
}

void appendNode(std::string& out, pugi::xml_node node) {
    StringWriter w(out);
    // Raw format adds no indentation or line breaks, which would otherwise become part of the
    // content around text.
    node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
}

std::string documentText(const pugi::xml_document& doc) {
    // The declaration is written here and only element nodes follow, so top-level comments and
    // processing instructions are not carried over.
    std::string out(kXmlDecl);
    for (pugi::xml_node c : doc.children())
        if (c.type() == pugi::node_element) appendNode(out, c);
    return out;
}

QByteArray nodeText(pugi::xml_node node) {
    std::string s;
    appendNode(s, node);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void appendAttrValue(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Literal line breaks and tabs in an attribute value are turned into spaces by an XML
        // reader; as character references they survive reading.
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\t':
            out += "&#9;";
            break;
        // Bytes of multi-byte UTF-8 characters match none of the cases, so non-ASCII text passes
        // through unchanged.
        default:
            out += c;
        }
    }
}

// Writes the leading space itself, so calls can be chained right after an element name. Only the
// value is escaped; `name` must already be a valid attribute name.
void appendAttr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendAttrValue(out, value);
    out += '"';
}

} // namespace xlsx::detail
