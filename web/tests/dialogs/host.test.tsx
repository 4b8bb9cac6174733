import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DialogHost } from '../../src/dialogs/DialogHost';
import type { HostedDialog, HostedDialogProps } from '../../src/dialogs/hostTypes';
import { ToolDialogFrame } from '../../src/dialogs/ToolDialogFrame';
import { runFileTool } from '../../src/dialogs/runFileTool';
import { appStore } from '../../src/state/store';
import { click, mount, pressKey, resetAppStore, run } from '../support/mount';

afterEach(() => {
  resetAppStore();
  document.body.innerHTML = '';
});

/** A dialog with one field, to see which dialog shows and whether its field survives closing. */
function FieldDialog({ openId, close }: HostedDialogProps) {
  const [text, setText] = useState('');
  if (!openId) return null;
  return (
    <ToolDialogFrame title={`Dialog ${openId}`} onClose={close} testId={`dialog-${openId}`}>
      <input data-testid="field" value={text} onChange={(e) => setText(e.target.value)} />
      <button type="button" data-testid="last">
        Last
      </button>
    </ToolDialogFrame>
  );
}

const dialogs: HostedDialog[] = [
  { ids: ['compare'], needsDocument: false, component: FieldDialog },
  { ids: ['convertWord', 'convertExcel'], needsDocument: true, component: FieldDialog },
];

const handlers = { onReloadActive: vi.fn(async () => {}), onOpenFilePath: vi.fn(async () => {}) };

function type(input: HTMLInputElement, value: string) {
  run(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('DialogHost', () => {
  it('shows the dialog of the active id, and keeps its fields from one opening to the next', () => {
    const view = mount(<DialogHost dialogs={dialogs} {...handlers} />);
    expect(view.container.innerHTML).toBe('');
    run(() => appStore.getState().setActiveModal('compare'));
    expect(view.query('[data-testid="dialog-compare"]')).not.toBeNull();
    type(view.query('[data-testid="field"]') as HTMLInputElement, 'kept');
    click(view.query('[data-testid="dialog-close"]'));
    expect(appStore.getState().activeModal).toBeNull();
    expect(view.container.innerHTML).toBe('');
    run(() => appStore.getState().setActiveModal('compare'));
    expect((view.query('[data-testid="field"]') as HTMLInputElement).value).toBe('kept');
    view.unmount();
  });

  it('waits with a dialog that needs a document until one is active, keeping the id', () => {
    const view = mount(<DialogHost dialogs={dialogs} {...handlers} />);
    run(() => appStore.getState().setActiveModal('convertExcel'));
    expect(view.container.innerHTML).toBe('');
    expect(appStore.getState().activeModal).toBe('convertExcel');
    run(() => appStore.getState().openTab('/d/a.pdf', 'a.pdf', new Uint8Array(1), null));
    expect(view.query('[data-testid="dialog-convertExcel"]')).not.toBeNull();
    view.unmount();
  });
});

describe('the dialog frame', () => {
  it('takes the focus, keeps Tab inside, stops Escape and gives the focus back when closed', () => {
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();
    const reachedWindow = vi.fn();
    window.addEventListener('keydown', reachedWindow);
    const view = mount(<DialogHost dialogs={dialogs} {...handlers} />);
    run(() => appStore.getState().setActiveModal('compare'));
    const field = view.query('[data-testid="field"]')!;
    const last = view.query('[data-testid="last"]')!;
    expect(document.activeElement).toBe(field);

    last.focus();
    const tab = pressKey({ key: 'Tab' }, last);
    expect(tab.defaultPrevented).toBe(true);
    // Past the last control: round to the first, the close button in the title bar.
    expect(document.activeElement).toBe(view.query('[data-testid="dialog-close"]'));
    pressKey({ key: 'Tab', shiftKey: true }, document.activeElement!);
    expect(document.activeElement).toBe(last);

    reachedWindow.mockClear();
    pressKey({ key: 'Escape' }, field);
    expect(reachedWindow).not.toHaveBeenCalled();
    expect(appStore.getState().activeModal).toBe('compare');
    // Other keys reach the application's shortcuts.
    pressKey({ key: 's', ctrlKey: true }, field);
    expect(reachedWindow).toHaveBeenCalledTimes(1);

    // A press on the backdrop neither closes the dialog nor takes the focus away.
    const backdrop = view.query('.rz-dialog-backdrop')!;
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    run(() => backdrop.dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    click(backdrop);
    expect(appStore.getState().activeModal).toBe('compare');

    run(() => appStore.getState().setActiveModal(null));
    expect(document.activeElement).toBe(opener);
    window.removeEventListener('keydown', reachedWindow);
    view.unmount();
  });
});

describe('runFileTool', () => {
  function setup() {
    const events: string[] = [];
    run(() => appStore.getState().setActiveModal('compare'));
    const host = {
      onOpenFilePath: vi.fn(async (path: string) => {
        events.push(`open ${path} while ${appStore.getState().busyMessage ?? 'idle'}`);
      }),
      onReloadActive: vi.fn(async (path: string) => {
        events.push(`reload ${path}`);
      }),
    };
    return { events, host };
  }

  it('does nothing at all when the picker is cancelled, or cannot be shown', async () => {
    const { host } = setup();
    const command = vi.fn();
    for (const pickOutput of [async () => null, async () => Promise.reject('no window')]) {
      expect(await runFileTool(appStore, host, { pickOutput, busy: 'Busy', command, success: () => 'ok', failure: 'F: ' })).toBe(false);
    }
    expect(command).not.toHaveBeenCalled();
    expect(appStore.getState().toast).toBeNull();
    expect(appStore.getState().activeModal).toBe('compare');
  });

  it('reports success, closes the dialog, then opens the written file while still busy', async () => {
    const { events, host } = setup();
    const emptied = vi.fn();
    const ok = await runFileTool(appStore, host, {
      pickOutput: async () => '/out/merged.pdf',
      busy: 'Merging 2 PDF files...',
      command: async (output) => {
        events.push(`command ${output} while ${appStore.getState().busyMessage}`);
        return 7;
      },
      success: (pages) => `Created PDF (${pages} page(s))`,
      failure: 'Combine failed: ',
      onSuccess: emptied,
      then: 'open',
    });
    expect(ok).toBe(true);
    expect(events).toEqual(['command /out/merged.pdf while Merging 2 PDF files...', 'open /out/merged.pdf while Merging 2 PDF files...']);
    expect(emptied).toHaveBeenCalledWith(7);
    expect(appStore.getState().toast).toEqual({ message: 'Created PDF (7 page(s))', type: 'success' });
    expect(appStore.getState().activeModal).toBeNull();
    expect(appStore.getState().busyMessage).toBeNull();
  });

  it('keeps the dialog open after a failed command, and reports a failed reload with the same prefix', async () => {
    const { host } = setup();
    const failing = await runFileTool(appStore, host, {
      pickOutput: async () => '/out/x.pdf',
      busy: 'Busy',
      command: async () => Promise.reject('PDF engine error: broken'),
      success: () => 'ok',
      failure: 'Split failed: ',
      then: 'reload',
    });
    expect(failing).toBe(false);
    expect(appStore.getState().toast).toEqual({ message: 'Split failed: PDF engine error: broken', type: 'error' });
    expect(appStore.getState().activeModal).toBe('compare');
    expect(host.onReloadActive).not.toHaveBeenCalled();
    expect(appStore.getState().busyMessage).toBeNull();

    host.onReloadActive.mockRejectedValueOnce(new Error('I/O error: gone'));
    await runFileTool(appStore, host, {
      pickOutput: async () => '/out/x.pdf',
      busy: 'Busy',
      command: async () => 1,
      success: () => 'ok',
      failure: 'Watermark failed: ',
      then: 'reload',
    });
    expect(appStore.getState().toast).toEqual({ message: 'Watermark failed: I/O error: gone', type: 'error' });
    expect(appStore.getState().busyMessage).toBeNull();
  });
});
