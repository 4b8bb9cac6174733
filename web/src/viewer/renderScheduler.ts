// One queue for every page picture the interface draws (the viewer's pages,
// thumbnails, the split pane): the pages on screen first, then their
// neighbours, then thumbnails. pdf.js paints on the main thread, so a
// neighbour drawn ahead waits until no other page is being drawn: it never
// slows the pages coming into view. Work belongs to a tab; closing the tab (or
// reopening its document) aborts all of it at once.
//
// A neighbour queued as the view moves waits until the frame showing the move
// is painted before it starts: the pages of that frame are on screen already
// (drawn ahead), and a drawing begun then would hold the frame back. One that
// was queued earlier starts the moment the slot is free, as before.
//
// A job gives its slot back the moment it is aborted, whether or not its own
// promise ever settles (pdf.js never answers a call on a document destroyed
// under it), and a job that runs past `STALLED_JOB_MS` stops counting
// against the slots: no single job can stop the pictures of the window.

export const PRIORITY_VISIBLE = 0;
export const PRIORITY_NEAR = 1;
export const PRIORITY_BACKGROUND = 2;
export type RenderPriority = typeof PRIORITY_VISIBLE | typeof PRIORITY_NEAR | typeof PRIORITY_BACKGROUND;

/** Far longer than any page takes to draw: a job still running then is taken to hang. */
export const STALLED_JOB_MS = 20_000;

export class RenderAbortedError extends Error {
  constructor() {
    super('Rendering was cancelled');
    this.name = 'RenderAbortedError';
  }
}

export interface RenderTicket<T> {
  promise: Promise<T>;
  cancel(): void;
  /** Makes the job at least this urgent (a page drawn ahead that came into view). */
  raise(priority: RenderPriority): void;
}

interface Job {
  key: string;
  tabId: string;
  priority: RenderPriority;
  order: number;
  controller: AbortController;
  run: (signal: AbortSignal) => Promise<unknown>;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
  started: boolean;
  settled: boolean;
  /** Queued as the view moved: waits for the frame that shows the move. */
  held: boolean;
  stallTimer: ReturnType<typeof setTimeout> | null;
  detach: () => void;
}

export class RenderScheduler {
  private readonly queue: Job[] = [];
  private readonly running = new Set<Job>();
  /** Started long ago and never settled: they no longer hold a slot. */
  private readonly stalledJobs = new Set<Job>();
  private readonly tabControllers = new Map<string, AbortController>();
  private order = 0;

  constructor(
    private readonly concurrency = 2,
    private readonly stallMs = STALLED_JOB_MS,
    /** Calls back once the next frame is painted; without it nothing waits for a frame. */
    private readonly afterFrame: ((callback: () => void) => void) | null = null,
  ) {}

  /** The tab's signal, aborted when the tab's work is dropped. */
  tabSignal(tabId: string): AbortSignal {
    let controller = this.tabControllers.get(tabId);
    if (!controller) {
      controller = new AbortController();
      this.tabControllers.set(tabId, controller);
    }
    return controller.signal;
  }

  /**
   * Queues `run`. A job with the same key replaces the one queued or running
   * (the newer drawing of a canvas wins). Background work waits until nothing
   * more urgent is queued or running.
   */
  schedule<T>(tabId: string, key: string, priority: RenderPriority, run: (signal: AbortSignal) => Promise<T>): RenderTicket<T> {
    for (const job of [...this.queue, ...this.running]) {
      if (job.key === key) this.cancelJob(job);
    }
    const controller = new AbortController();
    const tabSignal = this.tabSignal(tabId);
    const onTabAbort = () => controller.abort();
    if (tabSignal.aborted) controller.abort();
    else tabSignal.addEventListener('abort', onTabAbort, { once: true });

    let job!: Job;
    const promise = new Promise<T>((resolve, reject) => {
      job = {
        key, tabId, priority, order: this.order++, controller, started: false, settled: false, held: false, stallTimer: null,
        run: run as (signal: AbortSignal) => Promise<unknown>,
        resolve: resolve as (value: unknown) => void,
        reject,
        detach: () => tabSignal.removeEventListener('abort', onTabAbort),
      };
    });
    controller.signal.addEventListener('abort', () => this.settle(job, () => job.reject(new RenderAbortedError())), {
      once: true,
    });
    if (controller.signal.aborted) {
      this.settle(job, () => job.reject(new RenderAbortedError()));
    } else {
      if (priority === PRIORITY_NEAR && this.afterFrame) {
        job.held = true;
        this.afterFrame(() => {
          job.held = false;
          this.pump();
        });
      }
      this.queue.push(job);
      this.pump();
    }
    return {
      promise,
      cancel: () => this.cancelJob(job),
      raise: (priority) => {
        if (job.settled || priority >= job.priority) return;
        job.priority = priority;
        if (priority === PRIORITY_VISIBLE) job.held = false;
        this.pump();
      },
    };
  }

  /** Aborts every job of the tab, queued or running; later jobs of the tab start afresh. */
  abortTab(tabId: string): void {
    const controller = this.tabControllers.get(tabId);
    this.tabControllers.delete(tabId);
    controller?.abort();
  }

  /** Jobs waiting or running, for the benchmarks and tests. */
  get pending(): number {
    return this.queue.length + this.running.size;
  }

  /** Jobs that ran past the stall limit and have not settled since. */
  get stalled(): number {
    return this.stalledJobs.size;
  }

  private cancelJob(job: Job) {
    job.controller.abort();
  }

  /** Ends the job once: its ticket settles, its slot (if it held one) goes to the next job. */
  private settle(job: Job, outcome: () => void) {
    if (job.settled) return;
    job.settled = true;
    if (job.stallTimer !== null) clearTimeout(job.stallTimer);
    const at = this.queue.indexOf(job);
    if (at >= 0) this.queue.splice(at, 1);
    const heldSlot = this.running.delete(job);
    this.stalledJobs.delete(job);
    job.detach();
    outcome();
    if (heldSlot) this.pump();
  }

  private next(): Job | null {
    if (this.queue.length === 0) return null;
    let best = this.queue[0];
    for (const job of this.queue) {
      if (job.priority < best.priority || (job.priority === best.priority && job.order < best.order)) best = job;
    }
    if (best.priority === PRIORITY_BACKGROUND) {
      for (const job of this.running) if (job.priority < PRIORITY_BACKGROUND) return null;
    }
    if (best.priority === PRIORITY_NEAR) {
      // Nothing less urgent goes ahead of a neighbour waiting for its frame.
      if (best.held) return null;
      for (const job of this.running) if (job.priority <= PRIORITY_NEAR) return null;
    }
    return best;
  }

  private pump() {
    while (this.running.size < this.concurrency) {
      const job = this.next();
      if (!job) return;
      this.queue.splice(this.queue.indexOf(job), 1);
      job.started = true;
      this.running.add(job);
      const signal = job.controller.signal;
      job.stallTimer = setTimeout(() => {
        job.stallTimer = null;
        if (!this.running.delete(job)) return;
        this.stalledJobs.add(job);
        this.pump();
      }, this.stallMs);
      Promise.resolve()
        .then(() => (signal.aborted ? Promise.reject(new RenderAbortedError()) : job.run(signal)))
        .then(
          (value) => this.settle(job, () => (signal.aborted ? job.reject(new RenderAbortedError()) : job.resolve(value))),
          (error) => this.settle(job, () => job.reject(signal.aborted ? new RenderAbortedError() : error)),
        );
    }
  }
}

export function isRenderAborted(error: unknown): boolean {
  return (
    error instanceof RenderAbortedError ||
    (typeof error === 'object' && error !== null && (error as { name?: string }).name === 'RenderingCancelledException')
  );
}

/** The one scheduler of the page. */
export const renderScheduler = new RenderScheduler(2, STALLED_JOB_MS, (callback) =>
  // The frame callback runs before the frame is painted; the task after it, once it is.
  requestAnimationFrame(() => setTimeout(callback, 0)),
);
