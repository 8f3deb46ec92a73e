"""Real DNS servers on loopback addresses for the benchmarks: NSD (authoritative), Unbound (recursive, in front of
NSD), dnsmasq, and a socket that reads every query and answers none. Each runs in the foreground in a temporary
folder of its own and is ended with the object. Also the few pieces of DNS wire format the benchmarks need.

Nothing here sends a packet anywhere but to 127.0.0.0/8: Unbound knows no root servers but NSD (a stub zone for
"."), so no name ever leaves the machine.
"""

import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time

TYPE_A = 1
TYPE_AAAA = 28
RCODES = {0: "NOERROR", 1: "FORMERR", 2: "SERVFAIL", 3: "NXDOMAIN", 4: "NOTIMP", 5: "REFUSED"}


def query_packet(name, qtype=TYPE_A, qid=None, edns=False, rd=True):
    """A DNS query for name (no trailing dot needed), optionally with an EDNS record offering 4096 bytes."""
    qid = random.randrange(65536) if qid is None else qid
    header = struct.pack(">HHHHHH", qid, 0x0100 if rd else 0, 1, 0, 0, 1 if edns else 0)
    labels = b"".join(bytes([len(label)]) + label.encode() for label in name.strip(".").split(".") if label)
    packet = header + labels + b"\0" + struct.pack(">HH", qtype, 1)
    if edns:
        packet += b"\0" + struct.pack(">HHIH", 41, 4096, 0, 0)
    return packet


def rcode(reply):
    return reply[3] & 0x0F if len(reply) >= 12 else None


def ask(server, name, qtype=TYPE_A, timeout=1.0, edns=False):
    """One question over UDP to server ("ADDR:PORT"); the reply's bytes, or None after the time-out."""
    host, port = server.rsplit(":", 1)
    packet = query_packet(name, qtype, edns=edns)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(timeout)
        s.sendto(packet, (host, int(port)))
        try:
            while True:
                reply, _ = s.recvfrom(65536)
                if reply[:2] == packet[:2]:
                    return reply
        except socket.timeout:
            return None


def free_port(address):
    """A UDP and TCP port of address that was free a moment ago."""
    for _ in range(50):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
            udp.bind((address, 0))
            port = udp.getsockname()[1]
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp:
                try:
                    tcp.bind((address, port))
                except OSError:
                    continue
            return port
    raise RuntimeError("no free port on " + address)


def wait_until_answering(server, name, deadline_s=10.0):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        if ask(server, name, timeout=0.2) is not None:
            return
    raise RuntimeError(f"{server} does not answer")


class _Process:
    """A server program in the foreground with a temporary folder of its own."""

    def __init__(self, label):
        self.label = label
        self.dir = tempfile.mkdtemp(prefix=f"domfalke-{label}-")
        self.process = None

    def path(self, name):
        return os.path.join(self.dir, name)

    def _start(self, argv):
        self.log = open(self.path("output.log"), "wb")
        self.process = subprocess.Popen(argv, stdout=self.log, stderr=subprocess.STDOUT, cwd=self.dir)

    def _start_and_wait(self, argv, name):
        """Starts the program and waits until it answers a question for name; on failure ends it, shows its output."""
        self._start(argv)
        try:
            wait_until_answering(self.server, name)
        except RuntimeError:
            self.log.flush()
            with open(self.path("output.log"), errors="replace") as log:
                output = log.read()
            self.stop()
            raise RuntimeError(f"{self.label} on {self.server} does not answer:\n{output}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
        if hasattr(self, "log"):
            self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Nsd(_Process):
    """NSD serving zones (name -> zone file text without $ORIGIN) on address:port. Response rate limiting off."""

    def __init__(self, address, zones, port=None):
        super().__init__("nsd")
        self.address = address
        self.port = port or free_port(address)
        self.server = f"{address}:{self.port}"
        conf = [
            "server:",
            f"  ip-address: {address}@{self.port}",
            "  do-ip6: no",
            '  username: ""',
            '  chroot: ""',
            f'  zonesdir: "{self.dir}"',
            '  database: ""',
            f'  zonelistfile: "{self.path("zone.list")}"',
            f'  xfrdfile: "{self.path("xfrd.state")}"',
            f'  xfrdir: "{self.dir}"',
            f'  pidfile: "{self.path("nsd.pid")}"',
            "  server-count: 1",
            "  verbosity: 0",
            "  receive-buffer-size: 8388608",
            "  rrl-ratelimit: 0",
            "  rrl-whitelist-ratelimit: 0",
            "remote-control:",
            "  control-enable: no",
        ]
        for index, (name, text) in enumerate(zones.items()):
            origin = name.strip(".") + "."
            zone_file = f"zone{index}.zone"
            with open(self.path(zone_file), "w") as out:
                out.write(f"$ORIGIN {origin if origin != '..' else '.'}\n$TTL 3600\n{text}")
            conf += ["zone:", f'  name: "{origin if origin != ".." else "."}"', f'  zonefile: "{zone_file}"']
        with open(self.path("nsd.conf"), "w") as out:
            out.write("\n".join(conf) + "\n")
        self._start_and_wait(["nsd", "-d", "-c", self.path("nsd.conf")], next(iter(zones)).strip(".") or ".")


def soa_and_ns(ns_name, ns_address):
    """The apex records of a zone served by one name server (glue given when ns_name lies inside the zone)."""
    return (f"@ IN SOA {ns_name} hostmaster.invalid. 1 3600 600 86400 300\n"
            f"@ IN NS {ns_name}\n" + (f"{ns_name} IN A {ns_address}\n" if ns_address else ""))


def root_zone(ns_address, tlds):
    """The root zone for Unbound's stub: every top-level domain delegated to NSD at ns_address, which serves the root
    zone too. Unbound takes a reply that NSD gives from another zone than the stub's only with the root in NSD."""
    text = soa_and_ns("ns.nsd.", None) + f"ns.nsd. IN A {ns_address}\n"
    for tld in tlds:
        text += f"{tld.strip('.')}. IN NS ns.nsd.\n"
    return text


class Unbound(_Process):
    """Unbound on address:port, recursive, with NSD (stub_server "ADDR:PORT") as the only server it knows: a stub zone
    for the root. extra: more "server:" lines, e.g. "ratelimit: 50". Statistics through unbound-control."""

    def __init__(self, address, stub_server, port=None, extra=()):
        super().__init__("unbound")
        self.address = address
        self.port = port or free_port(address)
        self.server = f"{address}:{self.port}"
        stub_host, stub_port = stub_server.rsplit(":", 1)
        conf = [
            "server:",
            f"  interface: {address}@{self.port}",
            "  do-ip6: no",
            "  do-daemonize: no",
            '  username: ""',
            '  chroot: ""',
            f'  directory: "{self.dir}"',
            f'  pidfile: "{self.path("unbound.pid")}"',
            "  use-syslog: no",
            '  logfile: ""',
            "  verbosity: 0",
            "  num-threads: 1",
            "  so-rcvbuf: 8m",
            "  so-sndbuf: 8m",
            "  access-control: 127.0.0.0/8 allow",
            "  do-not-query-localhost: no",
            '  module-config: "iterator"',
            "  qname-minimisation: no",
            "  minimal-responses: yes",
            "  prefetch: no",
            # Loopback answers come within a millisecond; a slow answer is the benchmark's own load.
            "  infra-cache-min-rtt: 50",
            *["  " + line for line in extra],
            "remote-control:",
            "  control-enable: yes",
            f'  control-interface: "{self.path("control.sock")}"',
            "  control-use-cert: no",
            "stub-zone:",
            '  name: "."',
            f"  stub-addr: {stub_host}@{stub_port}",
        ]
        with open(self.path("unbound.conf"), "w") as out:
            out.write("\n".join(conf) + "\n")
        self._start_and_wait(["unbound", "-d", "-c", self.path("unbound.conf")], "localhost")

    def control(self, *command):
        return subprocess.run(["unbound-control", "-c", self.path("unbound.conf"), *command], capture_output=True,
                              text=True, check=True).stdout

    def stats(self):
        """unbound-control stats (and reset them): name -> number."""
        values = {}
        for line in self.control("stats").splitlines():
            key, _, value = line.partition("=")
            try:
                values[key] = float(value)
            except ValueError:
                pass
        return values

    def flush(self):
        self.control("flush_zone", ".")
        self.control("flush_infra", "all")
        self.control("flush_requestlist")


class Dnsmasq(_Process):
    """dnsmasq with the options given and nothing else: no upstream, no hosts file, no cache."""

    def __init__(self, address, options, port=None):
        super().__init__("dnsmasq")
        self.address = address
        self.port = port or free_port(address)
        self.server = f"{address}:{self.port}"
        argv = ["dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv", "--no-hosts", "--no-poll",
                "--pid-file=", "--log-facility=-", "--cache-size=0", f"--listen-address={address}",
                "--bind-interfaces", f"--port={self.port}"]
        if os.geteuid() == 0:
            argv += ["--user=root", "--group=root"]
        self._start_and_wait(argv + list(options), "localhost")


class SilentServer:
    """A UDP socket on address:port that reads every query and answers none, counting them."""

    def __init__(self, address, port=None):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((address, port or 0))
        self.socket.settimeout(0.2)
        self.server = f"{address}:{self.socket.getsockname()[1]}"
        self.queries = 0
        self._stop = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop:
            try:
                self.socket.recvfrom(65536)
                self.queries += 1
            except socket.timeout:
                pass

    def stop(self):
        self._stop = True
        self._thread.join()
        self.socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
