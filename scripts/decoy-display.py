#!/usr/bin/env python3
"""Runs a command while a decoy X server holds display :0, and fails if anything connects to it.

JUCE's X11 code connects to ":0.0" when it finds no DISPLAY; a step that means to run on a display
of its own must never reach one it finds. The decoy takes both of :0's sockets (the abstract one
and /tmp/.X11-unix/X0), closes every connection at once, as a server going away does, and counts
them. It runs in network and mount namespaces of its own (the abstract socket lives in the network
namespace, /tmp/.X11-unix is a fresh tmpfs), so the machine's own :0, if any, is neither seen nor
touched; loopback is up in there for the command.

usage: decoy-display.py command [arguments...]
"""
import os
import socket
import subprocess
import sys
import threading

PATH = "/tmp/.X11-unix/X0"


def inside(command):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp/.X11-unix"], check=True)
    listeners = []
    for address in ("\0" + PATH, PATH):
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(address)
        listener.listen(64)
        listeners.append(listener)
    connections = []

    def serve(listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            connections.append(listener.getsockname())
            client.close()

    for listener in listeners:
        threading.Thread(target=serve, args=(listener,), daemon=True).start()
    status = subprocess.run(command).returncode
    # A connection the command made just before it ended may still wait in the queue.
    for listener in listeners:
        listener.setblocking(False)
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                break
            connections.append(PATH)
            client.close()
    if connections:
        print(f"decoy display: {len(connections)} connection(s) reached the server at :0", file=sys.stderr)
        return 1
    print("decoy display: nothing connected to the server at :0")
    return status


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if os.environ.get("TORMIVEX2_DECOY_INSIDE") == "1":
        return inside(sys.argv[1:])
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    unshare = ["unshare", "--net", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
    probe = subprocess.run(unshare + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        print("decoy display: no namespaces to be had here; the command runs without the decoy", file=sys.stderr)
        return subprocess.run(sys.argv[1:]).returncode
    env = dict(os.environ, TORMIVEX2_DECOY_INSIDE="1")
    return subprocess.run(unshare + [sys.executable, os.path.abspath(__file__), *sys.argv[1:]], env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
