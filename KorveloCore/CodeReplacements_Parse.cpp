#include "KorveloCore/CodeReplacements.h"

#include "KorveloCore/UnicodeText.h"

// The format of a code-replacement file: one code a line, its replacements after it,
// separated by tabs; lines starting "//" are comments or, with one of four markers, the
// directives that name columns and define hot codes.

namespace {

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n': case u'\v': case u'\f': case u'\r': case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The non-empty lines, each without one leading U+FEFF (a byte-order mark left over from
// pasted or concatenated files).
QStringList lines(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        QString line = text.mid(start, end - start);
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (!line.isEmpty())
            result.append(line);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i).unicode())) {
            take(i);
            start = i + 1;
        }
    }
    take(text.size());
    return result;
}

// The cells of a directive line after its four-character marker, trimmed; cell 0 is what
// stands between the marker and the first tab.
QStringList directiveCells(const QString &line)
{
    QStringList cells = line.mid(4).split(QLatin1Char('\t'));
    for (QString &cell : cells)
        cell = UnicodeText::trimSpaces(cell);
    return cells;
}

QString unquoted(const QString &field)
{
    if (field.size() < 2 || !field.startsWith(QLatin1Char('"')) || !field.endsWith(QLatin1Char('"')))
        return field;
    QString inner = field.mid(1, field.size() - 2);
    inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return inner;
}

class Parser
{
public:
    void read(const QString &line)
    {
        if (line.startsWith(QLatin1String("//##")))
            header(directiveCells(line));
        else if (line.startsWith(QLatin1String("//==")))
            generator(directiveCells(line));
        else if (line.startsWith(QLatin1String("//??")))
            currentSpace().defaults = directiveCells(line).mid(1);
        else if (line.startsWith(QLatin1String("//$$")))
            startSpace(directiveCells(line));
        else if (!line.startsWith(QLatin1String("//")))
            row(line);
    }

    CodeReplacements::Table table;

private:
    CodeReplacements::HotSpace &currentSpace() { return table.hot[m_space]; }

    void header(const QStringList &cells)
    {
        for (int position = 0; position < cells.size(); ++position) {
            if (cells[position].isEmpty())
                continue;
            const QString name = UnicodeText::canonical(cells[position].toLower());
            if (!table.columns.contains(name))
                table.columns.insert(name, position);
        }
        QStringList names;
        for (const QString &cell : cells.mid(1))
            names.append(UnicodeText::canonical(cell.toLower()));
        currentSpace().names = names;
    }

    void generator(const QStringList &cells)
    {
        const QString generator = UnicodeText::trimSpaces(cells.mid(1).join(QLatin1Char('\t')));
        if (!generator.isEmpty())
            currentSpace().generators.append(generator);
    }

    void startSpace(const QStringList &cells)
    {
        m_space.clear();
        for (const QString &cell : cells.mid(1)) {
            if (!cell.isEmpty()) {
                m_space = UnicodeText::canonical(cell.toLower());
                break;
            }
        }
    }

    void row(const QString &line)
    {
        if (UnicodeText::trimSpaces(line).isEmpty())
            return;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 2 && UnicodeText::trimSpaces(fields.last()).startsWith(QLatin1String("//")))
            fields.removeLast();
        for (QString &field : fields)
            field = unquoted(field);
        if (fields.size() < 2 || fields.first().isEmpty())
            return;
        table.rows.insert(UnicodeText::canonical(fields.first()), fields.mid(1));
    }

    QString m_space; // the current hot space's lower-cased name
};

} // namespace

CodeReplacements::Table CodeReplacements::parse(const QString &text)
{
    Parser parser;
    for (const QString &line : lines(text))
        parser.read(line);
    return std::move(parser.table);
}
