import { afterEach, describe, expect, it, vi } from 'vitest';
import { isRenderAborted, PRIORITY_BACKGROUND, PRIORITY_NEAR, PRIORITY_VISIBLE, RenderScheduler } from '../../src/viewer/renderScheduler';

// A job that finishes when the test says so.
function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open, opened };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('RenderScheduler', () => {
  it('runs the most urgent work first, in order within a priority', async () => {
    const scheduler = new RenderScheduler(1);
    const started: string[] = [];
    const first = gate();
    const job = (name: string, wait?: Promise<void>) => async () => {
      started.push(name);
      await wait;
    };
    scheduler.schedule('t', 'busy', PRIORITY_VISIBLE, job('busy', first.opened));
    const done = [
      scheduler.schedule('t', 'thumb', PRIORITY_BACKGROUND, job('thumb')).promise,
      scheduler.schedule('t', 'near', PRIORITY_NEAR, job('near')).promise,
      scheduler.schedule('t', 'page2', PRIORITY_VISIBLE, job('page2')).promise,
      scheduler.schedule('t', 'page3', PRIORITY_VISIBLE, job('page3')).promise,
    ];
    first.open();
    await Promise.all(done);
    expect(started).toEqual(['busy', 'page2', 'page3', 'near', 'thumb']);
  });

  it('holds background work while a page is being drawn', async () => {
    const scheduler = new RenderScheduler(2);
    const page = gate();
    const started: string[] = [];
    scheduler.schedule('t', 'page', PRIORITY_VISIBLE, async () => {
      started.push('page');
      await page.opened;
    });
    const thumb = scheduler.schedule('t', 'thumb', PRIORITY_BACKGROUND, async () => started.push('thumb')).promise;
    await settle();
    expect(started).toEqual(['page']);
    page.open();
    await thumb;
    expect(started).toEqual(['page', 'thumb']);
  });

  it('starts a page ahead queued as the view moves only after the frame showing the move, one queued earlier at once', async () => {
    const frames: (() => void)[] = [];
    const scheduler = new RenderScheduler(2, 20_000, (callback) => frames.push(callback));
    const started: string[] = [];
    const job = (name: string, wait?: Promise<void>) => async () => {
      started.push(name);
      await wait;
    };
    // The scroll's commit: the page in view (drawn ahead earlier, so nothing
    // to do) and the next page ahead. Thumbnails wait behind it too.
    const ahead = scheduler.schedule('t', 'page7', PRIORITY_NEAR, job('page7')).promise;
    const thumb = scheduler.schedule('t', 'thumb', PRIORITY_BACKGROUND, job('thumb')).promise;
    await settle();
    expect(started).toEqual([]);
    frames.shift()!();
    await Promise.all([ahead, thumb]);
    expect(started).toEqual(['page7', 'thumb']);

    // Queued behind a page in view: starts the moment that page is drawn,
    // its frame long past; a held one raised into view starts without waiting.
    const inView = gate();
    scheduler.schedule('t', 'page8', PRIORITY_VISIBLE, job('page8', inView.opened));
    const next = scheduler.schedule('t', 'page9', PRIORITY_NEAR, job('page9')).promise;
    frames.shift()!();
    await settle();
    expect(started).toEqual(['page7', 'thumb', 'page8']);
    inView.open();
    await next;
    expect(started).toEqual(['page7', 'thumb', 'page8', 'page9']);
    const raised = scheduler.schedule('t', 'page10', PRIORITY_NEAR, job('page10'));
    raised.raise(PRIORITY_VISIBLE);
    await raised.promise;
    expect(started.at(-1)).toBe('page10');
    expect(frames).toHaveLength(1);
  });

  it('draws pages ahead one at a time, and only while no page in view is being drawn', async () => {
    const scheduler = new RenderScheduler(2);
    const started: string[] = [];
    const gates = new Map<string, ReturnType<typeof gate>>();
    const job = (name: string) => async () => {
      started.push(name);
      const g = gate();
      gates.set(name, g);
      await g.opened;
    };
    const inView = scheduler.schedule('t', 'page5', PRIORITY_VISIBLE, job('page5'));
    const ahead6 = scheduler.schedule('t', 'page6', PRIORITY_NEAR, job('page6'));
    const ahead7 = scheduler.schedule('t', 'page7', PRIORITY_NEAR, job('page7'));
    await settle();
    expect(started).toEqual(['page5']);
    gates.get('page5')!.open();
    await inView.promise;
    await settle();
    expect(started).toEqual(['page5', 'page6']);
    // Scrolled: page 6, drawn ahead, comes into view; a page just in view starts beside it.
    ahead6.raise(PRIORITY_VISIBLE);
    const inView8 = scheduler.schedule('t', 'page8', PRIORITY_VISIBLE, job('page8'));
    await settle();
    expect(started).toEqual(['page5', 'page6', 'page8']);
    gates.get('page6')!.open();
    gates.get('page8')!.open();
    await Promise.all([ahead6.promise, inView8.promise]);
    await settle();
    expect(started).toEqual(['page5', 'page6', 'page8', 'page7']);
    gates.get('page7')!.open();
    await ahead7.promise;
  });

  it('starts a queued page drawn ahead at once when it is raised into view', async () => {
    const scheduler = new RenderScheduler(2);
    const started: string[] = [];
    const running = gate();
    scheduler.schedule('t', 'page2', PRIORITY_NEAR, async () => {
      started.push('page2');
      await running.opened;
    });
    const page3 = scheduler.schedule('t', 'page3', PRIORITY_NEAR, async () => started.push('page3'));
    await settle();
    expect(started).toEqual(['page2']);
    page3.raise(PRIORITY_VISIBLE);
    await page3.promise;
    expect(started).toEqual(['page2', 'page3']);
    running.open();
  });

  it('lets a newer drawing of the same canvas replace the older one', async () => {
    const scheduler = new RenderScheduler(1);
    const blocker = gate();
    scheduler.schedule('t', 'other', PRIORITY_VISIBLE, () => blocker.opened);
    const older = scheduler.schedule('t', 'canvas-1', PRIORITY_VISIBLE, async () => 'old');
    const newer = scheduler.schedule('t', 'canvas-1', PRIORITY_VISIBLE, async () => 'new');
    blocker.open();
    await expect(older.promise).rejects.toSatisfy(isRenderAborted);
    await expect(newer.promise).resolves.toBe('new');
  });

  it('aborts a running drawing through its signal', async () => {
    const scheduler = new RenderScheduler(1);
    let seen: AbortSignal | null = null;
    const running = scheduler.schedule('t', 'canvas-1', PRIORITY_VISIBLE, (signal) => {
      seen = signal;
      return new Promise((_resolve, reject) => signal.addEventListener('abort', () => reject(new Error('cancelled'))));
    });
    await settle();
    running.cancel();
    await expect(running.promise).rejects.toSatisfy(isRenderAborted);
    expect(seen!.aborted).toBe(true);
    expect(scheduler.pending).toBe(0);
  });

  it('drops all of a closed tab\'s work and leaves other tabs alone', async () => {
    const scheduler = new RenderScheduler(1);
    const blocker = gate();
    const a1 = scheduler.schedule('a', 'a1', PRIORITY_VISIBLE, () => blocker.opened);
    const a2 = scheduler.schedule('a', 'a2', PRIORITY_VISIBLE, async () => 'a2');
    const b1 = scheduler.schedule('b', 'b1', PRIORITY_VISIBLE, async () => 'b1');
    await settle();
    scheduler.abortTab('a');
    await expect(a2.promise).rejects.toSatisfy(isRenderAborted);
    blocker.open();
    await expect(a1.promise).rejects.toSatisfy(isRenderAborted);
    await expect(b1.promise).resolves.toBe('b1');
    // The tab's later work starts afresh.
    await expect(scheduler.schedule('a', 'a3', PRIORITY_VISIBLE, async () => 'a3').promise).resolves.toBe('a3');
  });

  it('passes a job\'s own failure on', async () => {
    const scheduler = new RenderScheduler(1);
    await expect(scheduler.schedule('t', 'x', PRIORITY_VISIBLE, async () => { throw new Error('bad page'); }).promise).rejects.toThrow('bad page');
  });

  it('gives the slot of a job aborted while running to the next job, though the job itself never settles', async () => {
    const scheduler = new RenderScheduler(1);
    const hung = scheduler.schedule('t', 'canvas-1', PRIORITY_VISIBLE, () => new Promise<never>(() => {}));
    const waiting = scheduler.schedule('t', 'canvas-2', PRIORITY_VISIBLE, async () => 'drawn');
    await settle();
    // A newer drawing of the same canvas aborts the hung one.
    const newer = scheduler.schedule('t', 'canvas-1', PRIORITY_VISIBLE, async () => 'redrawn');
    await expect(hung.promise).rejects.toSatisfy(isRenderAborted);
    await expect(waiting.promise).resolves.toBe('drawn');
    await expect(newer.promise).resolves.toBe('redrawn');
    expect(scheduler.pending).toBe(0);
  });

  it('frees the slots of hung jobs when their tab\'s work is dropped', async () => {
    const scheduler = new RenderScheduler(2);
    const hung = [1, 2].map((n) => scheduler.schedule('old', `hung-${n}`, PRIORITY_VISIBLE, () => new Promise<never>(() => {})));
    await settle();
    scheduler.abortTab('old');
    for (const ticket of hung) await expect(ticket.promise).rejects.toSatisfy(isRenderAborted);
    await expect(scheduler.schedule('new', 'page', PRIORITY_VISIBLE, async () => 'drawn').promise).resolves.toBe('drawn');
  });

  describe('a job that hangs without being aborted', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('stops holding its slot after the stall limit, and still settles its ticket when it ends', async () => {
      vi.useFakeTimers();
      const scheduler = new RenderScheduler(1, 1000);
      const slow = gate();
      const stuck = scheduler.schedule('t', 'stuck', PRIORITY_VISIBLE, async () => {
        await slow.opened;
        return 'late';
      });
      let drawn = false;
      const next = scheduler.schedule('t', 'next', PRIORITY_BACKGROUND, async () => {
        drawn = true;
      });
      await vi.advanceTimersByTimeAsync(999);
      expect(drawn).toBe(false);
      expect(scheduler.stalled).toBe(0);
      await vi.advanceTimersByTimeAsync(1);
      await next.promise;
      expect(drawn).toBe(true);
      expect([scheduler.pending, scheduler.stalled]).toEqual([0, 1]);
      slow.open();
      await expect(stuck.promise).resolves.toBe('late');
      expect(scheduler.stalled).toBe(0);
    });
  });
});
