// One queue for every page picture the interface draws (the viewer's pages,
// thumbnails, the split pane): the pages on screen first, then their
// neighbours, then thumbnails. Work belongs to a tab; closing the tab (or
// reopening its document) aborts all of it at once.

export const PRIORITY_VISIBLE = 0;
export const PRIORITY_NEAR = 1;
export const PRIORITY_BACKGROUND = 2;
export type RenderPriority = typeof PRIORITY_VISIBLE | typeof PRIORITY_NEAR | typeof PRIORITY_BACKGROUND;

export class RenderAbortedError extends Error {
  constructor() {
    super('Rendering was cancelled');
    this.name = 'RenderAbortedError';
  }
}

export interface RenderTicket<T> {
  promise: Promise<T>;
  cancel(): void;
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
  detach: () => void;
}

export class RenderScheduler {
  private readonly queue: Job[] = [];
  private readonly running = new Set<Job>();
  private readonly tabControllers = new Map<string, AbortController>();
  private order = 0;

  constructor(private readonly concurrency = 2) {}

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
        key, tabId, priority, order: this.order++, controller, started: false,
        run: run as (signal: AbortSignal) => Promise<unknown>,
        resolve: resolve as (value: unknown) => void,
        reject,
        detach: () => tabSignal.removeEventListener('abort', onTabAbort),
      };
    });
    controller.signal.addEventListener('abort', () => {
      if (!job.started) this.drop(job);
    }, { once: true });
    if (controller.signal.aborted) {
      this.drop(job);
    } else {
      this.queue.push(job);
      this.pump();
    }
    return { promise, cancel: () => this.cancelJob(job) };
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

  private cancelJob(job: Job) {
    job.controller.abort();
  }

  private drop(job: Job) {
    const at = this.queue.indexOf(job);
    if (at >= 0) this.queue.splice(at, 1);
    job.detach();
    job.reject(new RenderAbortedError());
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
      Promise.resolve()
        .then(() => job.run(signal))
        .then(
          (value) => (signal.aborted ? job.reject(new RenderAbortedError()) : job.resolve(value)),
          (error) => job.reject(signal.aborted ? new RenderAbortedError() : error),
        )
        .finally(() => {
          job.detach();
          this.running.delete(job);
          this.pump();
        });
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
export const renderScheduler = new RenderScheduler(2);
