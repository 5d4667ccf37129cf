#!/usr/bin/env python3
"""po_to_table.py RU.PO OUT.H: the catalogue as a C++ table for the Windows build,
which has no libintl. Every translated entry (fuzzy ones are left out, as msgfmt
leaves them) becomes {English text, English plural, forms}; sorted by the
English text's bytes, as strcmp orders them. The texts are written as octal
escapes, so the compiler's execution character set does not touch them: they
stay UTF-8, as on Linux."""
import sys

RUSSIAN_PLURAL = ("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                  "(n%100<10 || n%100>=20) ? 1 : 2);")


def unquote(s):
    s = s.strip()
    assert s.startswith('"') and s.endswith('"'), s
    body, out, i = s[1:-1], [], 0
    escapes = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', '\\': '\\'}
    while i < len(body):
        c = body[i]
        if c == '\\':
            out.append(escapes[body[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def entries(path):
    entry, key, fuzzy = {}, None, False
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for line in lines + ['']:
        if line.startswith('#~'):
            continue
        if line.startswith('#,'):
            fuzzy = 'fuzzy' in line
            continue
        if line.startswith('#'):
            continue
        if not line.strip():
            if entry:
                yield entry, fuzzy
            entry, key, fuzzy = {}, None, False
            continue
        if line.startswith('"'):
            entry[key] += unquote(line)
            continue
        key, _, value = line.partition(' ')
        entry[key] = unquote(value)


def c_string(text):
    return '"' + ''.join('\\%03o' % b for b in text.encode('utf-8')) + '"'


def main(po, out):
    table = []
    for entry, fuzzy in entries(po):
        if entry['msgid'] == '':
            header = entry['msgstr']
            forms = [l for l in header.split('\n') if l.startswith('Plural-Forms:')]
            if not forms or forms[0].split(':', 1)[1].strip() != RUSSIAN_PLURAL:
                sys.exit(f'{po}: the Plural-Forms header is not the Russian one the Windows lookup knows')
            continue
        if fuzzy:
            continue
        if 'msgid_plural' in entry:
            forms = [entry.get(f'msgstr[{i}]', '') for i in range(3)]
        else:
            forms = [entry.get('msgstr', '')]
        if not all(forms):
            continue
        table.append((entry['msgid'].encode('utf-8'), entry.get('msgid_plural'), forms))
    table.sort(key=lambda e: e[0])
    with open(out, 'w', encoding='ascii') as f:
        f.write('// Made by po/po_to_table.py from po/ru.po; do not edit.\n#pragma once\n\n#include <cstddef>\n\n')
        f.write('namespace ostconvert {\n\nstruct TCatalogueEntry {\n  const char* Id;\n'
                '  const char* Plural;\n  const char* Forms[3];\n};\n\n')
        f.write('inline constexpr TCatalogueEntry kCatalogue[] = {\n')
        for msgid, plural, forms in table:
            cells = [c_string(msgid.decode('utf-8')), c_string(plural) if plural else 'nullptr']
            cells += [c_string(t) for t in forms] + ['nullptr'] * (3 - len(forms))
            f.write('    {' + cells[0] + ', ' + cells[1] + ', {' + ', '.join(cells[2:]) + '}},\n')
        f.write('};\ninline constexpr size_t kCatalogueSize = sizeof kCatalogue / sizeof kCatalogue[0];\n\n'
                '}  // namespace ostconvert\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
