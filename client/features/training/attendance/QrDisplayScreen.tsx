import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { isApiError } from '@/core/api/apiError';
import { confirmDialog, useAlertStore } from '@/core/ui/alertStore';
import { Button, IconButton } from '@/core/ui/Button';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Spinner } from '@/core/ui/Spinner';
import { showToast } from '@/core/ui/toastStore';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import type { QrToken } from '@/features/training/api/qrAttendanceApi';
import { useDeactivateToken, useGenerateToken, useQrToken } from '@/features/training/api/qrAttendanceHooks';
import { countdownText, secondsLeft } from '@/features/training/attendance/countdown';
import { useLiveScanCount } from '@/features/training/attendance/liveScanConnection';
import { QrImage } from '@/features/training/attendance/QrImage';
import './attendance.css';

const key = (name: string) => `classes:qrAttendance.display.${name}`;
const DURATIONS = [10, 20, 30] as const;

/** Staff show a short-lived check-in code; students open its link on their own device. */
export function QrDisplayScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const close = useCloseModal();
  const classId = Math.max(0, Math.trunc(Number(params.get('classId')) || 0));
  const classTitle = params.get('classTitle') || t(key('defaultClassTitle'));
  const state = useQrToken(classId);
  const generate = useGenerateToken();
  const deactivate = useDeactivateToken();
  const [minutes, setMinutes] = useState<number>(DURATIONS[0]);
  const token = state.data?.has_active_token ? state.data.token : null;

  const failure = (error: unknown, fallbackKey: string) =>
    showToast({ type: 'error', title: t('common:errors.title'), message: isApiError(error) && error.message ? error.message : t(fallbackKey) });
  const create = () => generate.mutate({ classId, minutes }, { onError: (error) => failure(error, key('errors.generate')) });
  const regenerate = async () => {
    if (await confirmDialog(t(key('alerts.regenerateTitle')), t(key('alerts.regenerateMessage')), { confirmText: t('common:buttons.confirm'), cancelText: t('common:buttons.cancel') })) create();
  };
  const disable = async () => {
    if (!token) return;
    const confirmed = await confirmDialog(t(key('alerts.disableTitle')), t(key('alerts.disableMessage')), {
      confirmText: t(key('disable')),
      cancelText: t('common:buttons.cancel'),
      destructive: true,
    });
    if (confirmed) deactivate.mutate({ classId, tokenId: token.token_id }, { onError: (error) => failure(error, key('errors.deactivate')) });
  };
  const requestClose = () => {
    if (!token) {
      close();
      return;
    }
    useAlertStore.getState().push(t(key('alerts.closeTitle')), t(key('alerts.closeMessage')), [
      { text: t(key('alerts.keepActive')), style: 'cancel', onPress: close },
      {
        text: t(key('alerts.deactivateAndClose')),
        style: 'destructive',
        onPress: () => deactivate.mutate({ classId, tokenId: token.token_id }, { onSettled: close }),
      },
    ]);
  };
  useEscapeKey(requestClose);

  return (
    <div className="at-screen" data-testid="qr-display">
      <header className="at-header">
        <IconButton icon="close" label={t('common:buttons.close')} onClick={requestClose} data-testid="qr-display-close" />
        <h1>{classTitle}</h1>
      </header>
      {state.isPending && classId > 0 ? (
        <div className="at-centered">
          <Spinner />
        </div>
      ) : token ? (
        <ActiveCode
          classId={classId}
          token={token}
          clockOffsetMs={state.data?.clockOffsetMs ?? 0}
          onExpired={() => void state.refetch()}
          busy={generate.isPending || deactivate.isPending}
          onRegenerate={() => void regenerate()}
          onDisable={() => void disable()}
        />
      ) : (
        <div className="at-centered" data-testid="qr-display-empty">
          <h2>{t(key('noActiveTitle'))}</h2>
          <p className="at-muted">{t(key('noActiveDescription'))}</p>
          <p>{t(key('durationTitle'))}</p>
          <div className="at-choices" role="radiogroup" aria-label={t(key('durationTitle'))}>
            {DURATIONS.map((choice) => (
              <Button
                key={choice}
                size="small"
                variant={choice === minutes ? 'primary' : 'outline'}
                role="radio"
                aria-checked={choice === minutes}
                onClick={() => setMinutes(choice)}
                data-testid={`qr-duration-${choice}`}
              >
                {t(key('durationLabel'), { minutes: choice })}
              </Button>
            ))}
          </div>
          <Button icon="qr-code-outline" loading={generate.isPending} onClick={create} data-testid="qr-generate">
            {t(key('generateButton'))}
          </Button>
        </div>
      )}
    </div>
  );
}

interface ActiveCodeProps {
  classId: number;
  token: QrToken;
  clockOffsetMs: number;
  onExpired: () => void;
  busy: boolean;
  onRegenerate: () => void;
  onDisable: () => void;
}

function ActiveCode({ classId, token, clockOffsetMs, onExpired, busy, onRegenerate, onDisable }: ActiveCodeProps) {
  const { t } = useTranslation();
  const [left, setLeft] = useState<number | null>(null);
  const reloaded = useRef<string | null>(null);
  const scans = useLiveScanCount(classId, token.token_id, token.usage_count);
  const expiredAt = useRef(onExpired);
  useEffect(() => {
    expiredAt.current = onExpired;
  });
  useEffect(() => {
    const tick = () => {
      const seconds = secondsLeft(token.expires_at, Date.now(), clockOffsetMs);
      setLeft(seconds);
      // Reload the state once per code when it runs out.
      if (seconds === 0 && reloaded.current !== token.token) {
        reloaded.current = token.token;
        expiredAt.current();
      }
    };
    const timer = setInterval(tick, 1000);
    return () => clearInterval(timer);
  }, [token.expires_at, token.token, clockOffsetMs]);
  const expired = left === 0;

  return (
    <div className="at-centered" data-testid="qr-display-active" data-token={token.token} data-token-id={token.token_id}>
      <QrImage value={token.qr_url} label={t(key('instruction'))} />
      <div className="at-figures">
        <div className="at-figure">
          <strong className={expired ? 'at-expired' : undefined} data-testid="qr-time-left">
            {expired ? t(key('expired')) : countdownText(left)}
          </strong>
          <span className="at-muted">{t(key('timeRemaining'))}</span>
        </div>
        <div className="at-figure">
          <strong data-testid="qr-scan-count">{scans}</strong>
          <span className="at-muted">{t(key('scans'))}</span>
        </div>
      </div>
      <p className="at-muted">{t(key('instruction'))}</p>
      <div className="at-actions">
        <Button variant="outline" icon="refresh" disabled={busy} onClick={onRegenerate} data-testid="qr-regenerate">
          {t(key('regenerate'))}
        </Button>
        <Button variant="destructive" icon="close-circle-outline" disabled={busy} onClick={onDisable} data-testid="qr-disable">
          {t(key('disable'))}
        </Button>
      </div>
    </div>
  );
}
