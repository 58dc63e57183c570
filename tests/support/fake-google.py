#!/usr/bin/python3
"""Google's sign-in, token, userinfo, revoke and Gmail send endpoints, as the mail tests
need them, on 127.0.0.1.

fake-google.py PORT FOLDER

The authorisation endpoint redirects to the client's redirect_uri as a browser would
follow it: with a code, or, for the login hint "denied", with error=access_denied and for
"blocked" with error=admin_policy_enforced. The token endpoint checks the PKCE verifier
against the challenge it was shown. Each request goes to FOLDER/requests.log; each Gmail
upload to FOLDER/sent-<n>.eml. A file FOLDER/<endpoint>.answer ("status\\nbody") replaces
that endpoint's answer: token, userinfo, send."""

import base64
import hashlib
import http.server
import json
import os
import sys
import urllib.parse

port, folder = int(sys.argv[1]), sys.argv[2]
challenges = {}
EMAIL = "Anna@Gmail.com"


def log(line):
    with open(os.path.join(folder, "requests.log"), "a") as requests:
        requests.write(line + "\n")


def replaced(name):
    path = os.path.join(folder, name + ".answer")
    if not os.path.exists(path):
        return None
    status, _, body = open(path, "rb").read().partition(b"\n")
    return int(status), body


class Google(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body, location=None):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def json(self, status, value):
        self.answer(status, json.dumps(value).encode())

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        log("GET " + url.path + " " + self.headers.get("Authorization", ""))
        if url.path == "/o/oauth2/v2/auth":
            code = "code-%d" % (len(challenges) + 1)
            challenges[code] = query.get("code_challenge")
            hint = query.get("login_hint")
            errors = {"denied": "access_denied", "blocked": "admin_policy_enforced"}
            back = {"error": errors[hint]} if hint in errors else {"code": code}
            back["state"] = query["state"]
            return self.answer(302, b"", query["redirect_uri"] + "?" + urllib.parse.urlencode(back))
        if url.path == "/v1/userinfo":
            custom = replaced("userinfo")
            if custom:
                return self.answer(*custom)
            return self.json(200, {"email": EMAIL})
        self.answer(404, b"")

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        log("POST " + url.path + " " + self.headers.get("Authorization", "") + " " + self.headers.get("Content-Type", ""))
        if url.path == "/token":
            form = dict(urllib.parse.parse_qsl(body.decode()))
            log("form " + json.dumps(form, sort_keys=True))
            custom = replaced("token")
            if custom:
                return self.answer(*custom)
            if form.get("grant_type") == "authorization_code":
                verifier = form.get("code_verifier", "").encode()
                made = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
                if challenges.get(form.get("code")) != made:
                    return self.json(400, {"error": "invalid_grant"})
                return self.json(200, {"access_token": "access-1", "refresh_token": "refresh-1"})
            if form.get("refresh_token") == "revoked":
                return self.json(400, {"error": "invalid_grant"})
            return self.json(200, {"access_token": "access-2"})
        if url.path == "/revoke":
            return self.answer(200, b"")
        if url.path == "/upload/gmail/v1/users/me/messages/send":
            custom = replaced("send")
            if custom:
                return self.answer(*custom)
            count = len([name for name in os.listdir(folder) if name.startswith("sent-")]) + 1
            with open(os.path.join(folder, "sent-%d.eml" % count), "wb") as sent:
                sent.write(body)
            return self.json(200, {"id": "1"})
        self.answer(404, b"")

    def log_message(self, *arguments):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Google).serve_forever()
