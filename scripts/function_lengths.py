#!/usr/bin/env python3
# Prints the engine's functions longer than a limit, longest first:
#   python3 scripts/function_lengths.py [limit=80] [folder=engine]
# A function runs from the first line of its header to its closing brace; member functions
# defined inside a class body count on their own, lambdas count as part of their function.
import os
import re
import sys

SCOPE_WORDS = re.compile(r'\b(namespace|class|struct|union|enum)\b|extern\s*"C"')
TAIL_WORDS = ('const', 'override', 'final', 'noexcept', 'mutable', 'volatile')
LABEL = re.compile(r'\b(public|protected|private|signals|Q_SIGNALS|public\s+slots|'
                   r'private\s+slots|protected\s+slots)\s*:(?!:)')
MACRO_LINE = re.compile(r'^\s*Q_[A-Z_]+(\([^)]*\))?[ \t]*\n')


def blank_literals(text):
    """Replaces comments, strings, chars and preprocessor lines by spaces, keeping newlines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#':
            j = i
            while j < n and (text[j] != '\n' or text[j - 1] == '\\'):
                j += 1
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
            continue
        if c == '\n':
            line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('"', i + 1) and not (i and (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i + 2)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            if c == "'" and i and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(' ')  # digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(' ' * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching(code, i):
    depth = 0
    for j in range(i, len(code)):
        if code[j] == '{':
            depth += 1
        elif code[j] == '}':
            depth -= 1
            if depth == 0:
                return j
    return len(code) - 1


def is_function_header(header):
    h = header.strip()
    if '(' not in h or SCOPE_WORDS.search(h.split('(')[0]):
        return False
    if re.search(r'(?<![=!<>+\-*/%&|^])=(?!=)', h.split('(')[0]):
        return False  # an initialised variable, perhaps holding a lambda
    return True


def functions(code):
    """Yields (first offset, last offset, header) of each function body in scope-level code."""
    header_start = 0
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c in ';}':
            header_start = i + 1
        elif c == ':' and LABEL.fullmatch(code[header_start:i + 1].strip()):
            header_start = i + 1
        elif c == '\n' and MACRO_LINE.fullmatch(code[header_start:i + 1]):
            header_start = i + 1
        elif c == '{':
            header = code[header_start:i]
            end = matching(code, i)
            words = header.strip()
            ends_in_name = re.search(r'[A-Za-z_]\w*$', words)
            if SCOPE_WORDS.search(words) and '(' not in words.split('{')[0].split(':')[0]:
                i += 1  # into a namespace or class body: its functions count on their own
                header_start = i
                continue
            if ends_in_name and ends_in_name.group(0) not in TAIL_WORDS and '->' not in words \
                    and '(' in words and not re.search(r'\)\s*[A-Za-z_]\w*$', words):
                i = end + 1  # a braced initialiser in a constructor's list: still the header
                continue
            if is_function_header(header):
                first = header_start + len(header) - len(header.lstrip())
                yield first, end, ' '.join(words.split())
            i = end + 1
            header_start = i
            continue
        i += 1


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 80
    root = sys.argv[2] if len(sys.argv) > 2 else 'engine'
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            code = blank_literals(open(path, encoding='utf-8').read())
            for first, last, header in functions(code):
                line = code.count('\n', 0, first) + 1
                length = code.count('\n', first, last) + 1
                if length > limit:
                    found.append((length, f'{path}:{line}', header[:90]))
    for length, place, header in sorted(found, reverse=True):
        print(f'{length:4d} {place} {header}')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
