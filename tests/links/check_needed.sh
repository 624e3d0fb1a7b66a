#!/bin/sh
# Fails when the program (the first argument) links directly one of the libraries
# named by the other arguments (prefixes of the sonames readelf lists as NEEDED).
prog=$1; shift
needed=$(readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "readelf lists no libraries for $prog"; exit 1; }
status=0
for lib; do
  if echo "$needed" | grep -q "^$lib"; then echo "$prog links $lib"; status=1; fi
done
exit $status
