"""FTP server for the network tests: loopback only, a free port announced on stdout.

Usage: ftp_peer.py ROOT USER PASSWORD
ROOT is the home of USER and of the anonymous login (both may read and write).
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
authorizer.add_anonymous(root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print("PORT", server.socket.getsockname()[1], flush=True)
server.serve_forever()
