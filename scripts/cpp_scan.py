"""Reading C++ text for the structure checks (scripts/check-functions, scripts/check-layers):
comments, literals and preprocessor lines blanked out, and the functions found by their braces."""
import re

IDENTIFIER_CHARS = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
RAW_PREFIX = re.compile(r'(?:u8|u|U|L)?R$')


def blank(text, keep_literals=False):
    """The text with comments, preprocessor lines and (unless keep_literals) the contents of
    string and character literals turned into spaces; the newlines stay, so offsets keep
    their line numbers."""
    out = list(text)
    n = len(text)
    i = 0
    line_start = True

    def clear(start, end):
        for k in range(start, end):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            end = i
            while end < n and text[end] != "\n":
                if text[end] == "\\" and end + 1 < n and text[end + 1] == "\n":
                    end += 2
                    continue
                end += 1
            clear(i, end)
            i = end
            continue
        line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            clear(i, end)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            clear(i, end)
            i = end
        elif c == '"':
            word = _word_before(text, i)
            if RAW_PREFIX.match(word):
                open_paren = text.find("(", i + 1)
                delimiter = text[i + 1:open_paren]
                close = text.find(")" + delimiter + '"', open_paren + 1)
                end = n if open_paren < 0 or close < 0 else close + len(delimiter) + 2
            else:
                end = _literal_end(text, i, '"')
            if not keep_literals:
                clear(i + 1, end - 1)
            i = end
        elif c == "'":
            word = _word_before(text, i)
            if word and word[0].isdigit():
                i += 1   # a digit separator: 1'000
                continue
            end = _literal_end(text, i, "'")
            if not keep_literals:
                clear(i + 1, end - 1)
            i = end
        else:
            i += 1
    return "".join(out)


def _word_before(text, i):
    start = i
    while start > 0 and text[start - 1] in IDENTIFIER_CHARS:
        start -= 1
    return text[start:i]


def _literal_end(text, i, quote):
    """The offset just past the literal that opens at i."""
    k = i + 1
    while k < len(text):
        if text[k] == "\\":
            k += 2
            continue
        if text[k] == quote or text[k] == "\n":
            return k + 1
        k += 1
    return len(text)


def _strip_template_prefix(head):
    """The head without leading "template <...>" clauses."""
    while head.startswith("template"):
        k = head.find("<")
        if k < 0:
            return head
        depth = 0
        for j in range(k, len(head)):
            if head[j] == "<":
                depth += 1
            elif head[j] == ">":
                depth -= 1
                if depth == 0:
                    head = head[j + 1:].lstrip()
                    break
        else:
            return head
    return head


def _top_level(head):
    """Offsets of the head's characters that lie outside (), [] and {}."""
    depth = 0
    for k, c in enumerate(head):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0:
            yield k, c


def _has_assignment(head):
    for k, c in _top_level(head):
        if c == "=" and head[k + 1:k + 2] != "=" and head[k - 1:k] not in ("=", "!", "<", ">") \
                and not re.search(r"operator\s*[-+*/%^&|<>!=]*$", head[:k]):
            return True
    return False


def _initialiser_colon(head):
    """The offset of the ":" that starts a constructor's initialisers, or -1."""
    seen_parameters = False
    depth = 0
    for k, c in enumerate(head):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            seen_parameters = seen_parameters or (c == ")" and depth == 0)
        elif c == ":" and depth == 0 and seen_parameters and head[k + 1:k + 2] != ":" and head[k - 1:k] != ":":
            return k
    return -1


def _matching_open(head, close):
    depth = 0
    for k in range(close, -1, -1):
        if head[k] == ")":
            depth += 1
        elif head[k] == "(":
            depth -= 1
            if depth == 0:
                return k
    return -1


def _function_name(head):
    """The (qualified) name of the function whose signature the head is, or None when the head
    does not end in a parameter list (with specifiers, a trailing return type or initialisers)."""
    colon = _initialiser_colon(head)
    if colon >= 0:
        head = head[:colon]
    arrow = next((k for k, c in _top_level(head) if c == "-" and head[k + 1:k + 2] == ">"), -1)
    if arrow >= 0:
        head = head[:arrow]
    head = head.rstrip()
    while True:
        stripped = re.sub(r"(?:\b(?:const|volatile|override|final|mutable|try|noexcept)|&&|&)\s*$", "", head).rstrip()
        if stripped.endswith(")"):
            opening = _matching_open(stripped, len(stripped) - 1)
            if re.search(r"\bnoexcept\s*$", stripped[:opening]):
                stripped = stripped[:opening].rstrip()
                continue
        if stripped == head:
            break
        head = stripped
    if not head.endswith(")"):
        return None
    opening = _matching_open(head, len(head) - 1)
    if opening < 0:
        return None
    return _name_before(head[:opening])


def _name_before(text):
    """The (qualified) name at the end of text."""
    match = re.search(r"((?:[A-Za-z_]\w*\s*(?:<[^;{}()]*>)?\s*::\s*)*"
                      r"(?:~\s*[A-Za-z_]\w*|operator\s*(?:\(\s*\)|[^\s(]+)|[A-Za-z_]\w*))\s*$", text)
    return re.sub(r"\s+", "", match.group(1)) if match else None


def _class_name(rest):
    """The name in the head of a class after its keyword: "JUCE_API Foo final : public Bar" -> Foo."""
    colon = next((k for k, c in _top_level(rest) if c == ":" and rest[k + 1:k + 2] != ":"
                  and rest[k - 1:k] != ":"), -1)
    if colon >= 0:
        rest = rest[:colon]
    rest = re.sub(r"<[^{}]*>", " ", rest)
    words = [w for w in re.findall(r"[A-Za-z_]\w*", rest) if w != "final"]
    return words[-1] if words else None


def classify(head):
    """What a block at namespace or class scope is: ("namespace", name), ("class", name),
    ("function", name) or ("other", None)."""
    head = " ".join(head.split())
    head = re.sub(r"\[\[.*?\]\]", "", head).strip()
    head = re.sub(r"^(?:(?:public|private|protected)\s*:(?!:)\s*)+", "", head)
    if re.match(r"^(?:inline\s+)?namespace\b", head):
        name = head.split("namespace", 1)[1].strip()
        return "namespace", name or None
    if re.match(r'^extern\s*"', head):
        return "namespace", None
    bare = _strip_template_prefix(head)
    kind = re.match(r"^(?:typedef\s+)?(?:class|struct|union)\b", bare)
    if kind:
        return "class", _class_name(bare[kind.end():])
    if re.match(r"^(?:typedef\s+)?enum\b", bare):
        return "other", None
    if _has_assignment(bare):
        # A lambda given to a variable: a function of the variable's name.
        lambda_at = re.search(r"=\s*\[[^\]]*\]\s*(?:\([^)]*\))?[^=]*$", bare)
        if lambda_at:
            return "function", _name_before(bare[:lambda_at.start()])
        return "other", None
    name = _function_name(bare)
    return ("function", name) if name else ("other", None)


def matching_brace(clean, i):
    depth = 0
    for k in range(i, len(clean)):
        if clean[k] == "{":
            depth += 1
        elif clean[k] == "}":
            depth -= 1
            if depth == 0:
                return k
    return len(clean) - 1


def find_functions(text):
    """Every function in the text as (name, first line, length in lines)."""
    clean = blank(text)
    line_of = []
    line = 1
    for c in clean:
        line_of.append(line)
        if c == "\n":
            line += 1
    line_of.append(line)

    functions = []
    scopes = []          # names of the enclosing namespaces and classes (None: anonymous)
    closers = []         # per open scope: True when its "}" closes a namespace or class
    head_start = 0
    i = 0
    n = len(clean)
    while i < n:
        c = clean[i]
        if c == ";":
            head_start = i + 1
        elif c == "}":
            if closers:
                closers.pop()
                scopes.pop()
            head_start = i + 1
        elif c == "{":
            head = clean[head_start:i]
            if head.count("(") + head.count("[") > head.count(")") + head.count("]"):
                i = matching_brace(clean, i) + 1   # braces inside an argument or a default value
                continue
            kind, name = classify(head)
            previous = clean[head_start:i].rstrip()[-1:]
            if kind == "function" and _initialiser_colon(head) >= 0 and (previous in IDENTIFIER_CHARS or previous == ">"):
                i = matching_brace(clean, i) + 1   # a member's brace initialiser: the body follows
                continue
            if kind in ("namespace", "class"):
                scopes.append(name)
                closers.append(True)
                head_start = i + 1
            else:
                end = matching_brace(clean, i)
                if kind == "function" and name:
                    qualified = "::".join([s for s in scopes if s] + [name])
                    functions.append((qualified, line_of[i], line_of[end] - line_of[i] + 1))
                i = end + 1
                head_start = i
                continue
        i += 1
    return functions
