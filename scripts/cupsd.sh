#!/usr/bin/env bash
# A private CUPS server for the printing tests: its own folder, socket and two queues.
#   scripts/cupsd.sh start DIR   starts it and prints `export ...` lines for eval
#   scripts/cupsd.sh stop DIR    cancels the jobs, stops it, removes DIR and its cups-pdf conf
# Queues: kelmora-capture (a file: device that receives every job byte for byte) and
# kelmora-pdf (cups-pdf; text goes through the small text-to-PostScript filter so that
# pdftotext reads the lines back). Needs root: cupsd and the cups-pdf backend run as root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)

filter_name=kelmora-texttops
# cups-pdf finds its settings only in /etc/cups/cups-pdf-NAME.conf, NAME the path of the
# queue's URI, so NAME is made from the folder to keep two servers apart.
pdf_name=kelmora-$(basename "$dir" | tr -c 'A-Za-z0-9_\n-' '_')
pdf_conf=/etc/cups/cups-pdf-$pdf_name.conf
sock=$dir/cups.sock

log() { echo "cupsd.sh: $*" >&2; }

stop() {
    export CUPS_SERVER=$sock
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        cancel -a >/dev/null 2>&1 || true
        if kill "$pid" 2>/dev/null; then
            for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
            kill -9 "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$pdf_conf"
    rm -rf "$dir"
}

start() {
    [ "$(id -u)" -eq 0 ] || { log "must run as root (cupsd and the cups-pdf backend need it)"; exit 1; }
    command -v cupsd >/dev/null || { log "cupsd is not installed (scripts/deps.sh test)"; exit 1; }
    [ -x /usr/lib/cups/backend/cups-pdf ] || { log "cups-pdf is not installed"; exit 1; }

    mkdir -p "$dir"/{spool,spool/tmp,cache,state,log,ppd,pdf,pdf-spool}
    chmod 0755 "$dir"
    # The server's own program folder: CUPS's folders linked in, and a filter folder of
    # links plus the test filter, so that nothing is installed into the system's folders.
    mkdir -p "$dir/bin/filter"
    for sub in backend cgi-bin daemon driver monitor notifier; do
        if [ -e "/usr/lib/cups/$sub" ]; then ln -sfn "/usr/lib/cups/$sub" "$dir/bin/$sub"; fi
    done
    for f in /usr/lib/cups/filter/*; do
        [ "$(basename "$f")" = "$filter_name" ] || ln -sf "$f" "$dir/bin/filter/"
    done
    install -m 0755 "$top/scripts/cups/$filter_name" "$dir/bin/filter/$filter_name"

    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
FileDevice Yes
CONF
    cat >"$dir/cupsd.conf" <<CONF
Listen $sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel info
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cp /etc/cups/raw.types /etc/cups/raw.convs "$dir/" 2>/dev/null || true
    printf 'text/plain application/postscript 10 %s\n' "$filter_name" >"$dir/local.convs"
    cp "$top/scripts/cups/capture.ppd" "$dir/capture.ppd"
    cat >"$pdf_conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/pdf-spool
Log $dir/log
Label 0
CONF

    cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER=$sock
    for _ in $(seq 1 200); do lpstat -r >/dev/null 2>&1 && break; sleep 0.05; done
    lpstat -r >/dev/null 2>&1 || { log "cupsd did not start; see $dir/log"; cat "$dir/log/cupsd.out" >&2; exit 1; }

    : >"$dir/capture.out"
    lpadmin -p kelmora-capture -E -v "file://$dir/capture.out" -P "$dir/capture.ppd" 2>/dev/null
    lpadmin -p kelmora-pdf -E -v "cups-pdf:/$pdf_name" \
        -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
    lpadmin -d kelmora-capture

    echo "export CUPS_SERVER=$sock"
    echo "export KELMORA_CUPS_DIR=$dir"
    echo "export KELMORA_CUPS_CAPTURE_QUEUE=kelmora-capture"
    echo "export KELMORA_CUPS_CAPTURE_FILE=$dir/capture.out"
    echo "export KELMORA_CUPS_PDF_QUEUE=kelmora-pdf"
    echo "export KELMORA_CUPS_PDF_DIR=$dir/pdf"
}

case "$cmd" in
start) start ;;
stop) stop ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
