import { forwardRef, useId, useState, type InputHTMLAttributes, type ReactNode } from 'react';
import { Icon } from '@/core/ui/Icon';

interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'size'> {
  label?: string;
  error?: string | null;
  hint?: ReactNode;
  /** For passwords: labels of the eye button that shows and hides the text. */
  revealLabels?: { show: string; hide: string };
}

export const TextField = forwardRef<HTMLInputElement, TextFieldProps>(function TextField(
  { label, error, hint, revealLabels, type = 'text', id, className, ...rest },
  ref,
) {
  const generated = useId();
  const inputId = id ?? generated;
  const [revealed, setRevealed] = useState(false);
  const effectiveType = revealLabels ? (revealed ? 'text' : 'password') : type;
  return (
    <div className={['ui-field', error ? 'ui-field--error' : '', className ?? ''].filter(Boolean).join(' ')}>
      {label && (
        <label className="ui-field__label" htmlFor={inputId}>
          {label}
        </label>
      )}
      <div className="ui-field__box">
        <input
          ref={ref}
          id={inputId}
          className="ui-field__input"
          type={effectiveType}
          aria-invalid={error ? true : undefined}
          {...rest}
        />
        {revealLabels && (
          <button
            type="button"
            className="ui-field__reveal"
            aria-label={revealed ? revealLabels.hide : revealLabels.show}
            onClick={() => setRevealed((value) => !value)}
          >
            <Icon name={revealed ? 'eye-off-outline' : 'eye-outline'} size={20} />
          </button>
        )}
      </div>
      {error ? (
        <p className="ui-field__error" role="alert">
          {error}
        </p>
      ) : hint ? (
        <p className="ui-field__hint">{hint}</p>
      ) : null}
    </div>
  );
});
