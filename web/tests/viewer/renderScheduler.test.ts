import { describe, expect, it } from 'vitest';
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
});
