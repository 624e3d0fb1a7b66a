#!/bin/sh
# Runs a test program with a private /dev/shm when the system allows it (root
# with mount namespaces), so its JACK server can neither meet another run's
# server nor leave entries behind. Elsewhere the program runs as it is.
if unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null; then
  exec unshare -m --propagation private sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' sh "$@"
fi
exec "$@"
