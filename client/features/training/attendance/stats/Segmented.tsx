// A row of mutually exclusive choices (periods, metrics).

interface SegmentedProps<T extends string> {
  options: readonly { value: T; label: string }[];
  value: T;
  onChange: (value: T) => void;
  label: string;
  testId: string;
}

export function Segmented<T extends string>({ options, value, onChange, label, testId }: SegmentedProps<T>) {
  return (
    <div className="as-tabs" role="tablist" aria-label={label} data-testid={testId}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="tab"
          aria-selected={option.value === value}
          className={option.value === value ? 'as-tab as-tab--on' : 'as-tab'}
          onClick={() => onChange(option.value)}
          data-testid={`${testId}-${option.value}`}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
