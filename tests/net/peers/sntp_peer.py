"""SNTP responder for the network tests: loopback UDP, a free port announced on stdout.

Usage: sntp_peer.py OFFSET [FAULT ...]
Each request is answered with the local clock moved by OFFSET seconds. The FAULTs, one per
request packet, are sent before the good reply, in order:
  originate  the originate time stamp does not repeat the request's transmit time stamp
  stratum0   stratum 0
  alarm      leap indicator 3 (clock not synchronised)
  client     mode 3 instead of 4
  short      only 40 bytes
  zero       a transmit time stamp of 0
A FAULT of "only" before the list sends only the faulty replies.
"""
import socket
import struct
import sys
import time

NTP_TO_UNIX = 2208988800
offset = float(sys.argv[1])
faults = sys.argv[2:]
only = bool(faults) and faults[0] == "only"
if only:
    faults = faults[1:]


def stamp(t):
    seconds = int(t)
    return ((seconds + NTP_TO_UNIX) % (1 << 32)) << 32 | int((t - seconds) * (1 << 32))


def reply(request, fault=None):
    originate = request[40:48]
    if fault == "originate":
        originate = bytes((b ^ 0xFF) for b in originate)
    leap = 3 if fault == "alarm" else 0
    mode = 3 if fault == "client" else 4
    stratum = 0 if fault == "stratum0" else 2
    now = time.time() + offset
    transmit = 0 if fault == "zero" else stamp(now)
    packet = struct.pack("!BBbb20s8sQQ", leap << 6 | 3 << 3 | mode, stratum, 6, -20, b"\0" * 20,
                         originate, stamp(now), transmit)
    return packet[:40] if fault == "short" else packet


sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 0))
print("PORT", sock.getsockname()[1], flush=True)
while True:
    request, sender = sock.recvfrom(512)
    for fault in faults:
        sock.sendto(reply(request, fault), sender)
    if not only:
        sock.sendto(reply(request), sender)
