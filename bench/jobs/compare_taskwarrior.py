#!/usr/bin/env python3
"""Kelvaro's Jobs page against Taskwarrior's `task next` over the same 10,000 jobs.

The jobs come from the benchmark's own generator (jobs_page_bench --write-data), so both
programs see the very same tree: up to six levels deep, a third of the jobs with sub-jobs in
sequence, random importance and difficulty, 200 places, a fixed seed. They are converted
into pending Taskwarrior tasks and imported with `task import` into a throwaway TASKDATA
and TASKRC, then both sides are timed in the same run:

- ours: LoadJobTree (the jobs file read and parsed), RebuildJobList, and the Jobs page's
  refill (the model reset, the view's layout and paint), medians of jobs_page_bench;
- Taskwarrior: `task next` with no verbosity and a fixed report width, output to /dev/null,
  the median of several runs of the whole process (which is how it is used).

How the tree becomes tasks:
- every job is a task; a job with sub-jobs depends on all of them (it is done after them);
- under a sequence every task of a later sub-job's subtree depends on the sub-job before it,
  so the tasks Taskwarrior counts as not blocked are exactly the rows of our list (checked);
- importance and difficulty are string UDAs holding tenths ("0".."13"; an empty or unreadable
  value counts as 0.8, as our ranking reads it), ranked through per-value urgency
  coefficients: +1.0 per tenth of importance, -0.05 per tenth of difficulty, so that the
  importance decides and difficulty breaks ties, as in our list. Taskwarrior's other urgency
  terms keep their defaults;
- the place is a string UDA, the notes an annotation.
Taskwarrior has nothing like "Place Concerned", so its figure is compared with ours both
without and with the place filter.

Usage: compare_taskwarrior.py [--build BUILD_DIR] [--runs N] [--keep]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import uuid
import xml.etree.ElementTree as ElementTree

REPORT_WIDTH = 160
REPORT_HEIGHT = 50
ENTRY = "20240501T080000Z"
NAMESPACE = uuid.UUID("6f1c0c36-0d7e-4b7a-9a57-3c1d2f0b8e10")


def tenths(text):
    """The value as our ranking reads it, in tenths: a point or a comma; else 0.8."""
    try:
        return round(float(text.replace(",", ".")) * 10)
    except ValueError:
        return 8


def tasks_from_jobs(jobs_file):
    """The job tree as Taskwarrior tasks, every task after the tasks it depends on."""
    tasks = []
    counter = [0]

    def visit(job):
        """Adds the job's subtree; returns the job's task and every task of its subtree."""
        counter[0] += 1
        own = str(uuid.uuid5(NAMESPACE, str(counter[0])))
        branches = [visit(child) for child in job.findall("Job")]
        if job.get("parallel") == "False":
            # Only the first branch of a sequence may be started, so the whole of each later
            # branch waits for the sub-job before it.
            for before, after in zip(branches, branches[1:]):
                for waiting in after[1]:
                    waiting.setdefault("depends", []).append(before[0]["uuid"])
        task = {
            "uuid": own,
            "status": "pending",
            "entry": ENTRY,
            "description": job.get("name", ""),
            "importance": str(tenths(job.get("importance", ""))),
            "difficulty": str(tenths(job.get("difficulty", ""))),
            "place": job.get("place", ""),
        }
        if job.get("comments"):
            task["annotations"] = [{"entry": ENTRY, "description": job.get("comments")}]
        if branches:
            task["depends"] = [branch[0]["uuid"] for branch in branches]
        tasks.append(task)
        subtree = [task]
        for branch in branches:
            subtree.extend(branch[1])
        return task, subtree

    root = ElementTree.parse(jobs_file).getroot()
    for job in root.findall("Job"):
        visit(job)
    return tasks


def write_taskrc(path, data):
    lines = [
        f"data.location={data}",
        "confirmation=off",
        "verbose=nothing",
        "hooks=off",
        "color=off",
        "detection=off",
        f"defaultwidth={REPORT_WIDTH}",
        f"defaultheight={REPORT_HEIGHT}",
        "news.version=2.6.0",
        "json.array=on",
        "uda.importance.type=string",
        "uda.importance.label=Imp",
        "uda.difficulty.type=string",
        "uda.difficulty.label=Dif",
        "uda.place.type=string",
        "uda.place.label=Place",
    ]
    for value in range(0, 14):
        lines.append(f"urgency.uda.importance.{value}.coefficient={value * 1.0:.2f}")
        lines.append(f"urgency.uda.difficulty.{value}.coefficient={-value * 0.05:.2f}")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def task_command(*args):
    return ["task", "rc.verbose=nothing", f"rc.defaultwidth={REPORT_WIDTH}", *args]


def time_task_next(env, runs, finds_tasks=True):
    # Over no tasks `task next` reports "no matches" with exit status 1.
    subprocess.run(task_command("next"), env=env, stdout=subprocess.DEVNULL, check=finds_tasks)
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(task_command("next"), env=env, stdout=subprocess.DEVNULL,
                       check=finds_tasks)
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds) * 1e3, seconds


def run_ours(program, root, runs):
    result = subprocess.run(
        [program, "--data", root,
         "--benchmark_filter=BM_JobsPageLoadRebuildRefill|BM_TickThroughSetData",
         f"--benchmark_repetitions={runs}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
        stdout=subprocess.PIPE, check=True, text=True)
    medians = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            if entry.get("error_occurred"):
                sys.exit(f"{entry['run_name']}: {entry.get('error_message')}")
            medians[entry["run_name"]] = entry
    return medians


def load_average():
    with open("/proc/loadavg", encoding="ascii") as source:
        return " ".join(source.read().split()[:3])


def main():
    top = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(top, "build", "bench"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    options = parser.parse_args()

    program = os.path.join(options.build, "bench", "jobs", "jobs_page_bench")
    if not os.access(program, os.X_OK):
        sys.exit(f"{program} is missing: build the benchmarks first (scripts/bench)")
    if not shutil.which("task"):
        sys.exit("task is missing: install the Debian package taskwarrior")

    folder = tempfile.mkdtemp(prefix="kelvaro-vs-task-")
    try:
        ours_root = os.path.join(folder, "kelvaro")
        subprocess.run([program, "--write-data", ours_root], check=True)

        tasks = tasks_from_jobs(os.path.join(ours_root, "dat", "JOBS.xml"))
        data = os.path.join(folder, "task")
        os.makedirs(data)
        taskrc = os.path.join(folder, "taskrc")
        write_taskrc(taskrc, data)
        env = dict(os.environ, TASKRC=taskrc, TASKDATA=data)
        import_file = os.path.join(folder, "tasks.json")
        with open(import_file, "w", encoding="utf-8") as out:
            json.dump(tasks, out)
        subprocess.run(["task", "import", import_file], env=env, check=True,
                       stdout=subprocess.DEVNULL)

        pending = subprocess.run(["task", "status:pending", "count"], env=env, check=True,
                                 stdout=subprocess.PIPE, text=True).stdout.strip()
        shown = subprocess.run(task_command("next"), env=env, check=True,
                               stdout=subprocess.PIPE, text=True).stdout
        ready = subprocess.run(["task", "status:pending", "-BLOCKED", "count"], env=env,
                               check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
        if int(pending) != len(tasks) or not shown.strip():
            sys.exit(f"the import went wrong: {pending} pending of {len(tasks)}")

        # Taskwarrior's floor: the same command over no tasks at all.
        empty = os.path.join(folder, "empty")
        os.makedirs(empty)
        empty_rc = os.path.join(folder, "taskrc-empty")
        write_taskrc(empty_rc, empty)
        empty_env = dict(os.environ, TASKRC=empty_rc, TASKDATA=empty)

        load_before = load_average()
        ours = run_ours(program, ours_root, options.runs)
        task_next, task_runs = time_task_next(env, options.runs)
        task_floor, _ = time_task_next(empty_env, options.runs, finds_tasks=False)
        load_after = load_average()
    finally:
        if options.keep:
            print(f"kept {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)

    version = subprocess.run(["task", "--version"], stdout=subprocess.PIPE, text=True).stdout
    print(f"machine: nproc {os.cpu_count()}, load average {load_before} before, "
          f"{load_after} after")
    print(f"data: {len(tasks)} jobs; Taskwarrior {version.strip()}; {options.runs} runs each, "
          "medians")
    print(f"Taskwarrior `task next` (whole process, {len(shown.splitlines())} lines shown): "
          f"{task_next:.1f} ms (runs {min(task_runs) * 1e3:.1f}..{max(task_runs) * 1e3:.1f}); "
          f"over no tasks: {task_floor:.1f} ms")
    listed = int(ours["BM_JobsPageLoadRebuildRefill/placeConcerned:0/manual_time"]["rows"])
    if int(ready) != listed:
        sys.exit(f"Taskwarrior counts {ready} tasks not blocked, our list has {listed} rows")
    print(f"tasks not blocked: {ready}, the rows of our list without the place filter")
    for concerned in (0, 1):
        entry = ours[f"BM_JobsPageLoadRebuildRefill/placeConcerned:{concerned}/manual_time"]
        load, rebuild, refill = entry["load_ms"], entry["rebuild_ms"], entry["refill_ms"]
        total = entry["real_time"]
        ratio = total / task_next
        print(f"ours, Place Concerned {'on' if concerned else 'off'} ({int(entry['rows'])} rows): "
              f"LoadJobTree {load:.2f} ms + RebuildJobList {rebuild:.2f} ms + refill "
              f"{refill:.2f} ms = {total:.2f} ms; ratio to task next 1/{1 / ratio:.0f} "
              f"({ratio:.3f}; goal <= 0.050: {'met' if ratio <= 0.05 else 'NOT met'})")
    for percent in (0, 50, 100):
        entry = ours[f"BM_TickThroughSetData/rowPercent:{percent}/manual_time"]
        print(f"tick by setData of row at {percent}% of {int(entry['rows'])} rows, with its "
              f"paint: {entry['real_time']:.1f} us (frame: 16,000 us)")


if __name__ == "__main__":
    main()
