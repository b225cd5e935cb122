# Reads one one-line-style sources.list file; prints a deb-src stanza for each "deb" or
# "deb-src" line signed by a Debian archive keyring (the variable keyrings: paths separated
# by spaces), or naming none, which the machine then trusts through its own keyrings.
function default_keyring(   i, n, parts) {
    n = split(keyrings, parts, " ")
    for (i = 1; i <= n; i++) if (parts[i] ~ /debian-archive-keyring\.gpg$/) return parts[i]
    return parts[1]
}
{ sub(/#.*/, "") }
$1 != "deb" && $1 != "deb-src" { next }
{
    signedby = ""; i = 2
    if ($2 ~ /^\[/) {
        opts = ""
        for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
        if (match(opts, /signed-by=[^] ]+/)) signedby = substr(opts, RSTART + 10, RLENGTH - 10)
    }
    if (signedby != "") {
        ok = 0; n = split(keyrings, parts, " ")
        for (k = 1; k <= n; k++) if (signedby == parts[k]) ok = 1
        if (!ok) next
    }
    uri = $i; suite = $(i + 1); comps = ""
    for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
    printf "Types: deb-src\nURIs: %s\nSuites: %s\n", uri, suite
    if (comps != "") printf "Components: %s\n", comps
    printf "Signed-By: %s\n\n", (signedby == "" ? default_keyring() : signedby)
}
