import { forwardRef } from 'react';
import { useTranslation } from 'react-i18next';
import './CodeInput.css';

interface CodeInputProps {
  length: number;
  value: string;
  onChange: (value: string) => void;
  hasError?: boolean;
  disabled?: boolean;
  autoFocus?: boolean;
}

/** One box per digit over a single numeric field, so typing, pasting and auto-fill all work. */
export const CodeInput = forwardRef<HTMLInputElement, CodeInputProps>(function CodeInput(
  { length, value, onChange, hasError = false, disabled = false, autoFocus = false },
  ref,
) {
  const { t } = useTranslation();
  const digits = Array.from({ length }, (_, index) => value[index] ?? '');
  return (
    <div className={`code-input${hasError ? ' code-input--error' : ''}`}>
      <input
        ref={ref}
        className="code-input__field"
        value={value}
        onChange={(event) => onChange(event.target.value.replace(/\D/g, '').slice(0, length))}
        inputMode="numeric"
        autoComplete="one-time-code"
        maxLength={length}
        disabled={disabled}
        autoFocus={autoFocus}
        aria-label={t('auth:codeInput.label', { length })}
        aria-invalid={hasError || undefined}
        data-testid="code-input"
      />
      {digits.map((digit, index) => (
        <span
          key={index}
          aria-hidden="true"
          className={[
            'code-input__box',
            digit ? 'code-input__box--filled' : '',
            index === Math.min(value.length, length - 1) ? 'code-input__box--active' : '',
          ]
            .filter(Boolean)
            .join(' ')}
        >
          {digit}
        </span>
      ))}
    </div>
  );
});
