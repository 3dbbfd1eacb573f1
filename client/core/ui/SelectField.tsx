import type { ReactNode } from 'react';

export interface SelectOption {
  value: string | number;
  label: string;
  disabled?: boolean;
}

interface SelectFieldProps {
  id: string;
  name: string;
  label: string;
  value: string | number | null;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  disabled?: boolean;
  /** Shown under the field (forms pass it once they have been touched). */
  error?: string | null;
  /** Drawn before the select, on the same line (a belt dot, say). */
  leading?: ReactNode;
}

/** A labelled drop-down starting with an empty choice, so nothing is picked until the user picks. */
export function SelectField({ id, name, label, value, options, onChange, disabled, error, leading }: SelectFieldProps) {
  return (
    <div className={error ? 'ui-field ui-field--error' : 'ui-field'}>
      <label className="ui-field__label" htmlFor={id}>
        {label}
      </label>
      <div className="ui-field__row">
        {leading}
        <select
          id={id}
          name={name}
          className="ui-select"
          value={value ?? ''}
          disabled={disabled}
          aria-invalid={error ? true : undefined}
          onChange={(event) => onChange(event.target.value)}
        >
          <option value="" />
          {options.map((option) => (
            <option key={option.value} value={option.value} disabled={option.disabled}>
              {option.label}
            </option>
          ))}
        </select>
      </div>
      {error && <p className="ui-field__error">{error}</p>}
    </div>
  );
}
