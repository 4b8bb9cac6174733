import { useEffect, useState } from 'react';
import { Lock } from 'lucide-react';
import { backendApi } from '../backend';
import { proposeFileName } from '../shared/fileNames';
import { appStore, useAppStore } from '../state';
import { runDocumentTool } from './documentTool';
import type { HostedDialogProps } from './hostTypes';
import { ToolDialogFrame } from './ToolDialogFrame';
import './fileTools.css';

interface Permissions {
  allowPrint: boolean;
  allowCopy: boolean;
  allowModify: boolean;
}

const PERMISSION_LABELS: ReadonlyArray<[keyof Permissions, string]> = [
  ['allowPrint', 'Allow Printing'],
  ['allowCopy', 'Allow Copying Text & Images'],
  ['allowModify', 'Allow Modifying & Annotating'],
];

export function EncryptDialog({ openId, close, onOpenFilePath, onReloadActive }: HostedDialogProps) {
  const open = openId === 'encrypt';
  const activeTabId = useAppStore((s) => s.activeTabId);
  const pageCount = useAppStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.numPages ?? 0);
  const [userPassword, setUserPassword] = useState('');
  const [ownerPassword, setOwnerPassword] = useState('');
  const [permissions, setPermissions] = useState<Permissions>({ allowPrint: true, allowCopy: false, allowModify: false });

  // Passwords are never kept from one opening, or one document, to the next; the permissions are.
  useEffect(() => {
    if (!open) return;
    setUserPassword('');
    setOwnerPassword('');
  }, [open, activeTabId, pageCount]);

  if (!open) return null;

  const encrypt = async () => {
    const state = appStore.getState();
    const tab = state.getActiveTab();
    if (!tab) return;
    if (userPassword === '' && ownerPassword === '') {
      state.showToast('Enter at least a User Password or Owner Password.', 'error');
      return;
    }
    // An empty owner password goes as it is: the back end then makes a random one,
    // so the user password alone cannot lift the permissions.
    const options = { userPassword, ownerPassword, ...permissions };
    await runDocumentTool(appStore, { onOpenFilePath, onReloadActive }, {
      tab,
      defaultName: proposeFileName(tab.fileName, '_protected.pdf'),
      busy: 'Encrypting PDF (AES-256)...',
      command: (input, output) => backendApi.encryptPdf(input, output, options),
      success: () => 'Password-protected PDF saved successfully!',
      failure: 'Encrypt failed: ',
      onSuccess: () => {
        setUserPassword('');
        setOwnerPassword('');
      },
    });
  };

  return (
    <ToolDialogFrame title="Password Protect / Encrypt PDF (AES-256)" icon={<Lock size={16} />} onClose={close} testId="encrypt-dialog">
      <label className="rz-dialog-label" htmlFor="rz-encrypt-user">
        User Password (required to open PDF)
      </label>
      <input
        id="rz-encrypt-user"
        type="password"
        className="rz-dialog-field rz-ft-wide"
        placeholder="Password to open document"
        value={userPassword}
        onChange={(e) => setUserPassword(e.target.value)}
        data-testid="encrypt-user"
      />
      <label className="rz-dialog-label" htmlFor="rz-encrypt-owner">
        Owner Password (optional — restricts permissions)
      </label>
      <input
        id="rz-encrypt-owner"
        type="password"
        className="rz-dialog-field rz-ft-wide"
        placeholder="A random one if blank (the permissions hold)"
        value={ownerPassword}
        onChange={(e) => setOwnerPassword(e.target.value)}
        data-testid="encrypt-owner"
      />
      <div className="rz-ft-separator" />
      <div className="rz-ft-heading">Document Permissions</div>
      <div className="rz-ft-checks">
        {PERMISSION_LABELS.map(([key, label]) => (
          <label key={key}>
            <input
              type="checkbox"
              checked={permissions[key]}
              onChange={(e) => {
                const checked = e.target.checked;
                setPermissions((current) => ({ ...current, [key]: checked }));
              }}
              data-testid={`encrypt-${key}`}
            />
            {label}
          </label>
        ))}
      </div>
      <div className="rz-dialog-footer">
        <button type="button" className="rz-button" onClick={close} data-testid="encrypt-cancel">
          Cancel
        </button>
        <button type="button" className="rz-button rz-button-primary rz-ft-icon-label" onClick={encrypt} data-testid="encrypt-start">
          <Lock size={14} /> Encrypt &amp; Save
        </button>
      </div>
    </ToolDialogFrame>
  );
}
