import QRCode from 'qrcode';
import { useEffect, useState } from 'react';
import { Spinner } from '@/core/ui/Spinner';

const MARGIN_PX = 96;
const MAX_SIDE_PX = 400;

/** The code's side: the window's width less the margins, never above 400 px. */
export const qrSide = (windowWidth: number) => Math.max(0, Math.min(windowWidth - MARGIN_PX, MAX_SIDE_PX));

/** A QR code of `value`, black on white. */
export function QrImage({ value, label }: { value: string; label: string }) {
  const [side, setSide] = useState(() => qrSide(window.innerWidth));
  const [source, setSource] = useState<string | null>(null);
  useEffect(() => {
    const onResize = () => setSide(qrSide(window.innerWidth));
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  useEffect(() => {
    let current = true;
    QRCode.toDataURL(value, { width: side, margin: 1, color: { dark: '#000000', light: '#ffffff' } }).then(
      (url) => current && setSource(url),
      () => current && setSource(null),
    );
    return () => {
      current = false;
    };
  }, [value, side]);
  return (
    <div className="at-qr" style={{ width: side, height: side }}>
      {source ? <img src={source} width={side} height={side} alt={label} data-testid="qr-display-code" data-qr-value={value} /> : <Spinner />}
    </div>
  );
}
