#!/usr/bin/python3
"""An SMTP server for the mail tests: one user, TLS from the test's certificate (implicit
TLS, or STARTTLS required before login), every message saved as it arrived.

smtp-server.py PORT implicit|starttls CERTIFICATE KEY USER PASSWORD FOLDER

Each message goes to FOLDER/<n>.eml, its envelope to FOLDER/<n>.json. Prints "ready" once
it listens."""

import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    port, mode, certificate, key, user, password, folder = sys.argv[1:8]
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(certificate, key)

    def authenticator(server, session, envelope, mechanism, data):
        good = isinstance(data, LoginPassword) and data.login == user.encode() and data.password == password.encode()
        # "handled" would mean the authenticator answered the client itself.
        return AuthResult(success=good, handled=False)

    class Saver:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Saver.count += 1
            base = os.path.join(folder, str(Saver.count))
            with open(base + ".eml", "wb") as message:
                message.write(envelope.original_content)
            with open(base + ".json", "w") as facts:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, facts)
            return "250 Message accepted"

    # No message without a login: a client that skipped it must fail, not slip through.
    options = dict(authenticator=authenticator, auth_required=True)
    if mode == "implicit":
        # The server can't tell that the whole connection is TLS, so it is told not to ask.
        controller = Controller(Saver(), hostname="127.0.0.1", port=int(port), ssl_context=context,
                                server_hostname="127.0.0.1", auth_require_tls=False, **options)
    else:
        controller = Controller(Saver(), hostname="127.0.0.1", port=int(port), tls_context=context,
                                require_starttls=True, auth_require_tls=True, **options)
    controller.start()
    print("ready", flush=True)
    try:
        asyncio.get_event_loop().run_until_complete(asyncio.Event().wait())
    finally:
        controller.stop()


main()
