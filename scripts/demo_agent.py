#!/usr/bin/env python3
"""The demo's second act: an installed product and its auto-update agent in a folder of the Wine
prefix, a local HTTP server offering a newer version, and the agent updating the product on its
own: it probes, rebuilds the update setup from a small delta (the first setup, built with
--keep-base, left a copy of itself that the installation put beside the agent), closes the
product, installs through the setup engine (the fake engine here), records the new version,
starts the product again and restarts itself. The agent asks to register its logon task first,
as the installation makes it do. The agent's settings file and the information file are written
by ondrix-pack settings and ondrix-pack info, as a vendor would write them, the delta by
ondrix-pack delta, and ondrix-pack explain says what the agent will decide before it runs. Prints what happened and stops everything it started. Run
inside scripts/wine-session after both presets are built (scripts/demo does both)."""

import os
import re
import shutil
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import agent_e2e as ag  # noqa: E402
import ondrix_e2e as e2e  # noqa: E402

UPDATE = "SampleUpdate.exe"


def release(work, path, version, engine_args, extra=()):
    """A setup of the sample product: the engine, the product's notes (of which each release
    changes a line) and its data, which stays."""
    engine = e2e.copy_exe("fake_engine", work, "Engine.exe")
    notes, data = os.path.join(work, "notes.txt"), os.path.join(work, "data.bin")
    with open(notes, "w") as f:
        f.write("".join("line %d of the product's notes\n" % i for i in range(8000)))
        f.write("release %d\n" % version)
    if not os.path.exists(data):
        with open(data, "wb") as f:
            f.write(os.urandom(300000))
    e2e.build_setup(path, [engine, notes, data], "Engine.exe* " + engine_args,
                    ["--identity", ag.IDENTITY, "--product", "Sample Product %d" % version]
                    + list(extra))
    return path


def first_setup(work, folder, server):
    """The first setup, built with --keep-base, run as its installation runs it: while its
    engine runs, the installer copies what the setup left in the workspace for the agent's
    folder (here the base alone). Returns the setup."""
    go, record = os.path.join(work, "go"), os.path.join(work, "first-engine.txt")
    setup = release(work, os.path.join(work, "SampleSetup100.exe"), 100,
                    "--remove-atom --exit=0 --wait-file=" + e2e.wine_path(go),
                    ["--create-agent", "--agent-name", ag.AGENT, "--keep-base",
                     "--update-url", server.url, "--info-file", ag.INFO])
    run = e2e.start_background(setup, [], env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(record)})
    if not e2e.wait_for_file(record, 60, contains="end=1"):
        raise SystemExit("the first setup's engine did not start")
    workspace = os.path.dirname(e2e.linux_path(e2e.engine_record(record).exe))
    shutil.copytree(os.path.join(workspace, "X_Base"), os.path.join(folder, "X_Base"))
    open(go, "w").close()
    run.wait(60)
    return setup


def offer(server, work, first):
    """The update setup on the server and the delta that rebuilds it from the first setup."""
    update = release(work, os.path.join(server.root, UPDATE), 101, "--remove-atom --exit=0")
    delta = os.path.join(server.root, "SampleSetup100-101.delta")
    e2e.run_pack(["delta", "--from", first, "--to", update, "-o", delta, "--quiet"])
    return update, delta


def install(folder, server):
    product = e2e.copy_exe("product", folder, "SampleProduct.exe")
    record = product + ".rec"
    e2e.start_background(ag.c_path(product), ["--record=" + e2e.wine_path(record),
                                              "--title=Sample Product 100"])
    if not e2e.wait_for_file(record, 15, contains="ready=1"):
        raise SystemExit("the product did not start")
    agent = ag.make_agent(os.path.join(folder, ag.AGENT), server.url, extra=["--agent-log"])
    settings = ag.pack_settings(folder, agent, 100, "--probe-interval", "0",
                                "--target-dir", ag.c_path(folder),
                                "--program-name", "Sample Product")
    return product, record, agent, settings


def console(viewer, pattern):
    return [line for line in viewer.lines() if re.search(pattern, line)]


def register(agent, viewer):
    """The installation's last step: the agent registers its logon task."""
    status = e2e.run_wine(ag.c_path(agent), ["/REGISTER"]).returncode
    lines = console(viewer, r" Logon task ")
    print("\n%s /REGISTER (exit status %d):" % (ag.AGENT, status))
    for line in lines:
        print("  " + line.split(" ", 1)[1].strip())
    if status == 0:
        name = lines[-1].split("registered: ", 1)[-1].strip()
        task = os.path.join(e2e.wine_prefix(), "drive_c", "windows", "system32", "tasks", name)
        print("  kept by the scheduler as %s: %s"
              % ("C:\\windows\\system32\\tasks\\" + name,
                 "yes" if os.path.isfile(task) else "no"))
    else:
        # Wine runs the agent elevated and reads every folder back as its user's: an elevated
        # agent whose folder the user's unelevated programs may change is refused, as on Windows.
        print("  (under Wine every folder reads back as the user's own, so the elevated agent")
        print("   refuses a task that lower-rights programs could redirect; installed under")
        print("   Program Files on Windows, it is registered)")
    return status in (0, 1)


def unregister(agent):
    """The uninstaller's first step, so that the demo leaves no task behind."""
    if os.path.exists(agent):
        e2e.run_wine(ag.c_path(agent), ["/UNREGISTER"])


def act(work, viewer, server):
    folder = ag.agent_folder("demo")
    first = first_setup(work, folder, server)
    update, delta = offer(server, work, first)
    product, product_record, agent, settings = install(folder, server)
    info = ag.pack_info(server.root, agent, update, server.url, 101,
                        "--shutdown", "Using WM_CLOSE", "--restart",
                        "--running-process", "<InstallDir>\\SampleProduct.exe",
                        "--program-name", "Sample Product", "--delta", delta)
    base = os.path.join(folder, "X_Base", "base.exe")
    with open(base, "rb") as f, open(first, "rb") as g:
        same = f.read() == g.read()
    print("First setup: %s (%d bytes), built with --keep-base: it left X_Base\\base.exe beside "
          "its agent copy, the same bytes: %s" % (os.path.basename(first),
                                                  os.path.getsize(first), "yes" if same else "no"))
    engine_record = os.path.join(work, "engine-record.txt")
    print("Installed: %s, version %s; its agent %s; update location %s"
          % (ag.c_path(product), ag.settings_key(folder, "VersionOriginal"),
             ag.c_path(agent), server.url))
    print("Offered:   version 101, %s (%d bytes), and %s (%d bytes) from the first setup"
          % (UPDATE, os.path.getsize(update), os.path.basename(delta), os.path.getsize(delta)))
    status, verdict = ag.explain(settings, info, "--agent-setup", agent, "--base", base)
    print("\nondrix-pack explain (exit status %d):" % status)
    for line in verdict.splitlines():
        print("  " + line)
    if status != 0:
        return 1
    if not register(agent, viewer):
        return 1
    # Wine's scheduler keeps the task but never fires its logon trigger: the agent is started
    # here as the task starts it at an administrator's logon, plainly, without switches.
    start = time.monotonic()
    e2e.run_wine(ag.c_path(agent), [], env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(engine_record)})
    done = e2e.wait_until(lambda: console(viewer, r"STUB START.*/_ZZ=99"), 40, 0.2)
    product_back = done and e2e.wait_for_window("OndrixProduct", 5)
    print("\nAfter %.1f s:" % (time.monotonic() - start))
    for line in console(viewer, r" Fire  | GetOkToPerformAU=| DownloadFileAU: "):
        print("  agent:   " + line.strip())
    log = os.path.join(folder, "X_Agent.log")
    rebuilt = [line.strip() for line in (e2e.read_text(log) if os.path.exists(log) else "")
               .splitlines() if re.search(r"Update rebuilt from the base|No delta", line)]
    for line in rebuilt:
        print("  agent log: " + line)
    closes = e2e.read_record(product_record).get("close", [])
    print("  product: WM_CLOSE %s received; restarted: %s"
          % (", ".join(closes) or "not", "yes" if product_back else
             "no (the agent starts it only with the signed-in user's own rights, which it takes"
             " from the desktop shell; Wine has none, so nothing is started elevated)"))
    if os.path.exists(engine_record):
        print("  engine command line: " + e2e.engine_record(engine_record).cmdline)
    print("  installed version now: %s" % ag.settings_key(folder, "VersionOriginal"))
    for line in console(viewer, r"STUB START.*/_ZZ=99"):
        print("  agent restarted: " + line.split("====> ", 1)[1])
    updated = ag.settings_key(folder, "VersionOriginal") == "101"
    through_delta = any("Update rebuilt from the base" in line for line in rebuilt)
    return 0 if done and updated and through_delta else 1


def main():
    work = e2e.scratch_dir("demo-agent")
    viewer = e2e.start_viewer(work)
    server = e2e.LocalServer(work)
    try:
        return act(work, viewer, server)
    finally:
        e2e.stop_all([ag.AGENT, ag.COPY, "SampleProduct.exe"])
        unregister(os.path.join(e2e.wine_prefix(), "drive_c", "OndrixAgentTests", "demo",
                                ag.AGENT))
        server.stop()
        viewer.stop()


if __name__ == "__main__":
    sys.exit(main())
