#!/usr/bin/python3
# The Writer extension in a real soffice: a headless office with a profile of its own, the
# extension added with unopkg, and for each Markdown file a Writer document holding its text
# (one paragraph a line, as pasting it gives), converted by the extension's job with the
# given options; Writer's result, paragraph by paragraph (style, text, the formatted runs),
# must be the model's conversion of the same file (vantrel_writer_expect).
#
# usage: writer_test.py BUILD_DIR [--options all,defaults] [--big N] FILE.md...
#   --big N[,N...]  also converts documents of N paragraphs (the files' lines over and over)
#             with every option and reports the time, in Writer and in all
#   --undo    also checks that one undo gives back the document as it was
#   --dialog  also opens the dialog of the first file's document through the toolbar's
#             command and presses its OK: the result is the defaults' conversion
#   --save DIR  keeps each converted document there as Writer saves it (.odt and .docx)
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import NamedValue, PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def named(name, value):
    v = NamedValue()
    v.Name, v.Value = name, value
    return v


class Office:
    def __init__(self, build, oxt):
        self.dir = tempfile.mkdtemp(prefix="vantrel-writer-")
        self.profile = "file://" + self.dir + "/profile"
        pipe = "vantrel%d" % os.getpid()
        env = dict(os.environ, HOME=self.dir)
        # unopkg refuses root for a user's extensions: as root, the throwaway profile is
        # made by an unprivileged user (soffice, as root, reads it all the same).
        add = ["unopkg", "add", "-s", "-env:UserInstallation=" + self.profile,
               os.path.abspath(oxt)]
        if os.geteuid() == 0:
            os.chmod(self.dir, 0o777)
            add = ["runuser", "-u", "nobody", "--", "env", "HOME=" + self.dir] + add
        subprocess.run(add, check=True, env=env, stdout=subprocess.DEVNULL, cwd=self.dir)
        self.proc = subprocess.Popen(
            ["soffice", "-env:UserInstallation=" + self.profile, "--headless", "--invisible",
             "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % pipe],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
        for _ in range(300):
            try:
                self.ctx = resolver.resolve(url)
                break
            except Exception:
                if self.proc.poll() is not None:
                    raise RuntimeError("soffice ended before it answered")
                time.sleep(0.1)
        else:
            raise RuntimeError("soffice did not answer")
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        self.job = self.smgr.createInstanceWithContext("org.vantrel.writer.Converter", self.ctx)
        if self.job is None:
            raise RuntimeError("the extension's component is not in the office")

    def document(self, text):
        doc = self.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                (prop("Hidden", True),))
        # CR ends a paragraph in Writer's text; LF would be a line break.
        doc.getText().setString(text.replace("\r\n", "\n").replace("\n", "\r"))
        return doc

    def run(self, doc, options, describe=False, folder=""):
        args = [named("Document", doc), named("Options", options), named("Folder", folder)]
        if describe:
            args.append(named("Describe", True))
        return {v.Name: v.Value for v in self.job.execute(tuple(args))}

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def diff(name, want, got):
    w, g = want.splitlines(), got.splitlines()
    bad = [(i, a, b) for i, (a, b) in enumerate(zip(w, g)) if a != b]
    if len(w) != len(g):
        bad.append((min(len(w), len(g)), "(%d paragraphs)" % len(w), "(%d paragraphs)" % len(g)))
    for i, a, b in bad[:8]:
        print("  %s paragraph %d\n    model:  %r\n    writer: %r" % (name, i + 1, a, b))
    return len(bad)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--options", default="defaults,all")
    ap.add_argument("--big", default="")
    ap.add_argument("--undo", action="store_true")
    ap.add_argument("--save", default="")
    ap.add_argument("--dialog", action="store_true")
    ap.add_argument("files", nargs="*")
    a = ap.parse_intermixed_args()
    expect = os.path.join(a.build, "vantrel_writer_expect")
    office = Office(a.build, os.path.join(a.build, "vantrel.oxt"))
    failures = 0
    try:
        for path in a.files:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for options in a.options.split(","):
                want = subprocess.run([expect, path, options], check=True, capture_output=True,
                                      text=True).stdout
                doc = office.document(text)
                got = office.run(doc, options, folder=os.path.dirname(os.path.abspath(path)))
                name = "%s (%s)" % (os.path.basename(path), options)
                n = diff(name, want, got["Description"])
                print("%s: %d differing paragraphs, %.3f s, %d Writer calls, label %r%s" %
                      (name, n, got["Seconds"], got["Calls"], got["Label"],
                       (", messages: " + got["Messages"].strip().replace("\n", " | "))
                       if got["Messages"] else ""))
                failures += n > 0
                if a.save:
                    base = os.path.join(os.path.abspath(a.save), "%s-%s" % (
                        os.path.splitext(os.path.basename(path))[0], options))
                    doc.storeToURL("file://" + base + ".odt", (prop("FilterName", "writer8"),))
                    doc.storeToURL("file://" + base + ".docx",
                                   (prop("FilterName", "MS Word 2007 XML"),))
                if a.undo:
                    before = office.run(office.document(text), "none", describe=True)["Description"]
                    doc.getUndoManager().undo()
                    after = office.run(doc, "none", describe=True)["Description"]
                    if before != after:
                        print("  %s: one undo did not give the document back" % name)
                        diff(name + " undo", before, after)
                        failures += 1
                doc.close(True)
        if a.dialog:
            # What the extension puts in the office's configuration: the toolbar "Vantrel" with
            # its one button on text documents, and the button's tooltip.
            cp = office.smgr.createInstanceWithContext(
                "com.sun.star.configuration.ConfigurationProvider", office.ctx)
            def node(path):
                return cp.createInstanceWithArguments(
                    "com.sun.star.configuration.ConfigurationAccess", (prop("nodepath", path),))
            bar = node("/org.openoffice.Office.Addons/AddonUI/OfficeToolBar/"
                       "org.vantrel.writer.toolbar")
            button = bar.getByName(bar.getElementNames()[0])
            state = node("/org.openoffice.Office.UI.WriterWindowState/UIElements/States").getByName(
                "private:resource/toolbar/addon_org.vantrel.writer.toolbar")
            commands = office.smgr.createInstanceWithContext(
                "com.sun.star.frame.UICommandDescription", office.ctx).getByName(
                "com.sun.star.text.TextDocument")
            tip = {p.Name: p.Value for p in commands.getByName("vnd.vantrel:dialog")}
            got = (len(bar.getElementNames()), button.URL, button.Title, button.Context,
                   state.UIName, tip["TooltipLabel"])
            want = (1, "vnd.vantrel:dialog", "Vantrel", "com.sun.star.text.TextDocument", "Vantrel",
                    "转换markdown标记为Word格式")
            if got != want:
                print("toolbar: %r, not %r" % (got, want))
                failures += 1
        if a.dialog and a.files:
            path = a.files[0]
            with open(path, encoding="utf-8") as f:
                doc = office.document(f.read())
            frame = doc.getCurrentController().getFrame()
            helper = office.smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                           office.ctx)
            helper.executeDispatch(frame, "vnd.vantrel:dialog", "", 0, ())
            args = (named("Document", doc), named("PressOK", True))
            got = {v.Name: v.Value for v in office.job.execute(args)}
            want = subprocess.run([expect, path, "defaults"], check=True, capture_output=True,
                                  text=True).stdout
            n = diff("dialog", want, got["Description"])
            print("dialog OK on %s: %d differing paragraphs, label %r" %
                  (os.path.basename(path), n, got["Label"]))
            failures += n > 0 or got["Label"] != "所有转换结束，请检查"
            doc.close(True)
        sample = []
        for path in a.files:
            with open(path, encoding="utf-8") as f:
                sample.extend(f.read().splitlines())
        for n in [int(x) for x in a.big.split(",") if x]:
            lines = []
            while len(lines) < n:
                lines.extend(sample)
            doc = office.document("\n".join(lines[:n]))
            got = office.run(doc, "all")
            print("big document, %d paragraphs: %.3f s (%.1f us a paragraph), %d Writer calls "
                  "(%.1f a paragraph) taking %.3f s" %
                  (n, got["Seconds"], got["Seconds"] * 1e6 / n, got["Calls"], got["Calls"] / n,
                   got["WriterSeconds"]))
            doc.close(True)
    finally:
        office.close()
    print("writer test: %s" % ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
