"""Writes a small seed corpus for the state-blob fuzzer into the folder given as argument."""
import os
import struct
import sys
import zlib

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)


def framing(text: bytes) -> bytes:
    return b"VC2!" + struct.pack("<I", len(text)) + text + b"\0"


def envelope(payload: bytes, compressor) -> bytes:
    return b"QSZ1" + struct.pack("<II", len(payload), zlib.adler32(payload)) + compressor(payload)


sound = (b'<?xml version="1.0" encoding="UTF-8"?> <TormivexSound name="Init" version="3">'
         b'<PARAM id="gain" value="-3.5"/><PARAM id="mix" value="1"/>'
         b'<RandomizableStates version="2"><State paramID="mix" randomizable="0" modRandomizable="1"/>'
         b'</RandomizableStates><Text>a &amp; b</Text></TormivexSound>')



def gzip_stream(payload: bytes) -> bytes:
    compressor = zlib.compressobj(1, zlib.DEFLATED, 31)
    return compressor.compress(payload) + compressor.flush()


seeds = {
    "framing": framing(sound),
    "envelope": envelope(framing(sound), lambda p: zlib.compress(p, 1)),
    "envelope_nested": envelope(framing(b"<a>" * 200 + b"</a>" * 200), lambda p: zlib.compress(p, 1)),
    "envelope_gzip": envelope(framing(sound), gzip_stream),
    "short": b"QSZ1\x10\x00\x00\x00\x01\x02\x03",
    "header_only": b"QSZ1" + struct.pack("<II", 16, 1),
}
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
