#!/usr/bin/env python3
"""Finds every function that the public platform headers declare without
defining, and writes linkcheck_decls.cpp, which references each one by its
linker name, weakly: test_platformgaps still links while the library lacks a
definition, and its test names each missing function, instead of a host or
the module failing when it first calls it.

    python3 tests/platformgaps/gen_linkcheck.py              # rewrite the file
    python3 tests/platformgaps/gen_linkcheck.py --lib build/platform/libvtplatform.so
                                        # also list what that library lacks

Needs clang++ (its JSON syntax tree gives the linker names) and c++filt.
Functions defined in the headers (inline bodies), pure virtual, deleted and
defaulted ones need no definition in the library and are left out, and so is
everything a class template declares (its members are defined in the header
or nowhere, which a compiler already reports). The internal headers (in each
area's internal/ folder, which this does not read) are no API. Declared data
(static members, extern variables) is listed in the report only.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PLATFORM = os.path.join(ROOT, "platform")
AREAS = ("win", "afx", "xtp")
FUNCTION_KINDS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"}
TEMPLATE_KINDS = {"ClassTemplateDecl", "FunctionTemplateDecl", "ClassTemplatePartialSpecializationDecl",
                  "ClassTemplateSpecializationDecl"}
BODY_KINDS = {"CompoundStmt", "CXXTryStmt"}


def public_headers(areas):
    for area in areas:
        folder = os.path.join(PLATFORM, area)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".h"):
                yield os.path.join(folder, name)


def syntax_tree(headers):
    with tempfile.TemporaryDirectory() as tmp:
        tu = os.path.join(tmp, "all.cpp")
        with open(tu, "w") as f:
            for h in headers:
                f.write('#include "%s"\n' % h)
        cmd = ["clang++", "-std=c++20", "-fsyntax-only", "-w", "-Xclang", "-ast-dump=json"]
        for d in ("win", "afx", "msxml", "xtp"):
            cmd += ["-I", os.path.join(PLATFORM, d)]
        out = os.path.join(tmp, "ast.json")
        with open(out, "w") as f:
            subprocess.run(cmd + [tu], stdout=f, check=True)
        with open(out) as f:
            return json.load(f)


class Scanner:
    """Walks the tree in output order: clang writes a location's file only
    when it differs from the previous location written, so the current file
    is carried along."""

    def __init__(self, wanted):
        self.wanted = wanted
        self.file = None
        self.line = 0
        self.functions = {}  # linker name -> (header, line, qualified name)
        self.data = {}
        self.defined = set()

    def loc(self, loc):
        if not loc:
            return
        for k in ("spellingLoc", "expansionLoc"):
            if k in loc:
                self.loc(loc[k])
        if "file" in loc:
            self.file = loc["file"]
        if "line" in loc:
            self.line = loc["line"]

    def walk(self, node, scope=(), in_template=False):
        kind = node.get("kind")
        self.loc(node.get("loc"))
        where = (self.file, self.line)
        rng = node.get("range")
        if rng:
            self.loc(rng.get("begin"))
            self.loc(rng.get("end"))
        name = node.get("name", "")
        ours = where[0] in self.wanted
        if kind in FUNCTION_KINDS:
            mangled = node.get("mangledName")
            has_body = any(c.get("kind") in BODY_KINDS for c in node.get("inner", []))
            if mangled and has_body:
                self.defined.add(mangled)
            skip = (in_template or not ours or not mangled or node.get("isImplicit") or node.get("pure")
                    or node.get("explicitlyDeleted") or node.get("explicitlyDefaulted")
                    or (kind == "FunctionDecl" and node.get("storageClass") == "static"))
            if not skip:
                self.functions.setdefault(mangled, (where[0], where[1], "::".join(scope + (name,))))
        elif kind == "VarDecl" and ours and not in_template and not scope_is_function(scope):
            mangled = node.get("mangledName")
            if mangled and not node.get("init") and not node.get("constexpr") and not node.get("inline"):
                self.data.setdefault(mangled, (where[0], where[1], "::".join(scope + (name,))))
        inner_scope = scope + (name,) if kind in ("NamespaceDecl", "CXXRecordDecl") and name else scope
        if kind in FUNCTION_KINDS:
            inner_scope = scope + ("<function>",)
        nested_template = in_template or kind in TEMPLATE_KINDS
        for child in node.get("inner", []):
            self.walk(child, inner_scope, nested_template)


def scope_is_function(scope):
    return "<function>" in scope


def demangle(names):
    if not names:
        return []
    r = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True, check=True)
    return r.stdout.splitlines()


def library_symbols(lib):
    r = subprocess.run(["nm", "-D", "--defined-only", lib], capture_output=True, text=True, check=True)
    return {line.split()[-1] for line in r.stdout.splitlines() if line.strip()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lib", help="report the declared functions and data this library lacks")
    ap.add_argument("--no-write", action="store_true", help="only report")
    ap.add_argument("--areas", nargs="+", default=list(AREAS), help="platform folders to scan (default: %(default)s)")
    args = ap.parse_args()

    headers = list(public_headers(args.areas))
    scanner = Scanner(set(headers))
    scanner.walk(syntax_tree(headers))
    needed = sorted((v, k) for k, v in scanner.functions.items() if k not in scanner.defined)
    names = [k for _, k in needed]
    pretty = demangle(names)

    if not args.no_write:
        out = os.path.join(HERE, "linkcheck_decls.cpp")
        with open(out, "w") as f:
            f.write("// linkcheck_decls.cpp - generated by gen_linkcheck.py from the public platform\n"
                    "// headers; do not edit, run the script again after changing a header.\n"
                    "//\n"
                    "// Each function that a header declares and the library must define, named by\n"
                    "// its linker name. The references are weak, so that a missing definition\n"
                    "// leaves a null entry (named by linkcheck_test.cpp) instead of stopping the\n"
                    "// build of the whole suite.\n"
                    "// NOLINTBEGIN\n"
                    "#include <cstddef>\n\n"
                    "extern \"C\" {\n")
            header = None
            for ((path, _, _), name), text in zip(needed, pretty):
                rel = os.path.relpath(path, PLATFORM)
                if rel != header:
                    f.write("// %s\n" % rel)
                    header = rel
                f.write("__attribute__((weak)) void %s();  // %s\n" % (name, text))
            f.write("}\n\n")
            f.write("extern void (*const kPlatformDeclaredFunctions[])();\n")
            f.write("void (*const kPlatformDeclaredFunctions[])() = {\n")
            for name in names:
                f.write("    %s,\n" % name)
            f.write("};\n")
            f.write("extern const char* const kPlatformDeclaredFunctionNames[];\n")
            f.write("const char* const kPlatformDeclaredFunctionNames[] = {\n")
            for text in pretty:
                f.write("    \"%s\",\n" % text.replace("\\", "\\\\").replace('"', '\\"'))
            f.write("};\n")
            f.write("extern const std::size_t kPlatformDeclaredFunctionCount;\n")
            f.write("const std::size_t kPlatformDeclaredFunctionCount = %d;\n" % len(names))
            f.write("// NOLINTEND\n")
        print("%s: %d functions" % (os.path.relpath(out, ROOT), len(names)))

    if args.lib:
        have = library_symbols(args.lib)
        missing = [(v, k) for v, k in needed if k not in have]
        missing += sorted((v, k) for k, v in scanner.data.items() if k not in have)
        for ((path, line, _), name), text in zip(missing, demangle([k for _, k in missing])):
            print("missing: %s:%d  %s" % (os.path.relpath(path, PLATFORM), line, text))
        print("%d declared functions and data items without a definition in %s" % (len(missing), args.lib))
        return 1 if missing else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
