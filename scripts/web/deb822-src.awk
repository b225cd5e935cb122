# Reads one deb822 .sources file; prints a deb-src stanza for every enabled stanza of
# binary or source entries signed by a Debian archive keyring (the variable keyrings: paths
# separated by spaces). A stanza that names no keyring is taken as the machine trusts it; one
# that carries its key inline is not Debian's archive.
function flush(   i, n, parts, signed, ok) {
    if (uris == "" || suites == "") { reset(); return }
    if (tolower(enabled) == "no" || types !~ /(^|[ \t])deb(-src)?([ \t]|$)/) { reset(); return }
    ok = (signedby == "" && !inline)
    n = split(keyrings, parts, " ")
    for (i = 1; i <= n; i++) if (signedby == parts[i]) ok = 1
    if (!ok) { reset(); return }
    printf "Types: deb-src\nURIs: %s\nSuites: %s\n", uris, suites
    if (components != "") printf "Components: %s\n", components
    printf "Signed-By: %s\n\n", (signedby == "" ? default_keyring() : signedby)
    reset()
}
function default_keyring(   i, n, parts) {
    n = split(keyrings, parts, " ")
    for (i = 1; i <= n; i++) if (parts[i] ~ /debian-archive-keyring\.gpg$/) return parts[i]
    return parts[1]
}
function reset() { types = uris = suites = components = signedby = enabled = ""; key = ""; inline = 0 }
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
BEGIN { reset() }
/^#/ { next }
/^[ \t]*$/ { flush(); next }
/^[ \t]/ { if (key == "uris") uris = uris " " trim($0); else if (key == "suites") suites = suites " " trim($0); else if (key == "components") components = components " " trim($0); else if (key == "signed-by") inline = 1; next }
{
    k = tolower(substr($0, 1, index($0, ":") - 1)); v = trim(substr($0, index($0, ":") + 1)); key = k
    if (k == "types") types = v; else if (k == "uris") uris = v; else if (k == "suites") suites = v
    else if (k == "components") components = v; else if (k == "signed-by") signedby = v
    else if (k == "enabled") enabled = v
}
END { flush() }
