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
  /** Shown under the field once the form has been touched. */
  error?: string | null;
  /** Drawn before the select, on the same line (a belt dot, say). */
  leading?: ReactNode;
}

/** A labelled drop-down of the training forms, starting with an empty choice. */
export function SelectField({ id, name, label, value, options, onChange, disabled, error, leading }: SelectFieldProps) {
  const select = (
    <select
      id={id}
      name={name}
      style={leading ? { flex: 1 } : undefined}
      value={value ?? ''}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value)}
    >
      <option value="" />
      {options.map((option) => (
        <option key={option.value} value={option.value} disabled={option.disabled}>
          {option.label}
        </option>
      ))}
    </select>
  );
  return (
    <div className="tr-field">
      <label htmlFor={id}>{label}</label>
      {leading ? (
        <div className="tr-row">
          {leading}
          {select}
        </div>
      ) : (
        select
      )}
      {error && <span className="tr-error">{error}</span>}
    </div>
  );
}
